# Writes the Blender scene behind assimp_written_mixed_colours.ply: a plain triangle, a plane with vertex
# colours and a plain plane. Made with:
#   blender -b --python write_mixed_colours.py -- mixed.fbx && assimp export mixed.fbx assimp_written_mixed_colours.ply
import bpy, sys
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_circle_add(vertices=3, radius=1, fill_type='NGON', location=(0,0,2))
bpy.context.active_object.name = "a_plain"
bpy.ops.mesh.primitive_plane_add(size=1, location=(0,0,0))
plane = bpy.context.active_object
plane.name = "b_coloured"
attr = plane.data.color_attributes.new(name="Col", type='FLOAT_COLOR', domain='POINT')
for i, v in enumerate(attr.data):
    v.color = ((i & 1) * 1.0, ((i >> 1) & 1) * 1.0, 0.5, 1.0)
bpy.ops.mesh.primitive_plane_add(size=1, location=(3,0,0))
bpy.context.active_object.name = "c_plain"
bpy.ops.export_scene.fbx(filepath=sys.argv[-1], use_selection=False, object_types={'MESH'})
