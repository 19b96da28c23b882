# Writes a scene of five objects, one of them coloured, as OBJ with vertex colours, the way Blender 3.4
# saves it: blender -b --python write_colours.py -- <folder>. Blender writes colours on the vertex lines of
# the objects that have them only. In order: Cube (side 1 at (-3, 0, 0)), Cone (8 sides at (0, 3, 0)),
# Plane (side 2 at (3, 0, 0), its vertex at (x, y, 0) coloured ((x - 2) / 2, (y + 1) / 2, 0.25)), Cylinder
# (8 sides at (0, -3, 0)) and Ico (an icosphere at (0, 0, 3)). The exporter turns them to Y up (x, z, -y).
# scene.obj beside this script was written by Blender 3.4.1 with it.
import bpy, os, sys
out = sys.argv[sys.argv.index('--') + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)

bpy.ops.mesh.primitive_cube_add(size=1, location=(-3, 0, 0))
bpy.context.object.name = 'Cube'
bpy.ops.mesh.primitive_cone_add(vertices=8, location=(0, 3, 0))
bpy.context.object.name = 'Cone'
bpy.ops.mesh.primitive_plane_add(size=2, location=(3, 0, 0))
plane = bpy.context.object
plane.name = 'Plane'
colors = plane.data.color_attributes.new('Col', 'FLOAT_COLOR', 'POINT')
for v in plane.data.vertices:
    x, y = (plane.matrix_world @ v.co).x, (plane.matrix_world @ v.co).y
    colors.data[v.index].color = ((x - 2) / 2, (y + 1) / 2, 0.25, 1.0)
plane.data.color_attributes.active_color = colors
bpy.ops.mesh.primitive_cylinder_add(vertices=8, location=(0, -3, 0))
bpy.context.object.name = 'Cylinder'
bpy.ops.mesh.primitive_ico_sphere_add(subdivisions=1, location=(0, 0, 3))
bpy.context.object.name = 'Ico'

bpy.ops.wm.obj_export(filepath=os.path.join(out, 'scene.obj'), export_colors=True, export_materials=False)
