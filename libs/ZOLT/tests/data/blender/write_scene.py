# Writes one small rigged, coloured scene in every format the library imports, with the counts Blender
# wrote beside them: blender -b --python write_scene.py -- <folder> (Blender 3.4). Every file is written
# at frame 1, where the rig stands in its rest pose.
import bpy, bmesh, json, math, os, sys
out = sys.argv[sys.argv.index('--') + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.frame_start, scene.frame_end = 1, 10
scene.render.fps = 24

# A cylinder of radius 0.5 from z 0 to 4 (its object origin at z 2, so its mesh lies at z -2..2), with
# end caps of 8 corners.
mesh = bpy.data.meshes.new('Cylinder')
bm = bmesh.new()
rings = [-2.0, 0.0, 2.0]
verts = [[bm.verts.new((0.5 * math.cos(2 * math.pi * i / 8), 0.5 * math.sin(2 * math.pi * i / 8), z)) for i in range(8)] for z in rings]
for r in range(2):
    for i in range(8):
        j = (i + 1) % 8
        bm.faces.new((verts[r][i], verts[r][j], verts[r + 1][j], verts[r + 1][i]))
bm.faces.new(list(reversed(verts[0])))
bm.faces.new(verts[2])
bm.to_mesh(mesh)
bm.free()
colors = mesh.color_attributes.new('Col', 'BYTE_COLOR', 'CORNER')
for loop in mesh.loops:
    z = mesh.vertices[loop.vertex_index].co.z
    colors.data[loop.index].color = (1.0, 0.0, 0.0, 1.0) if z < -1 else ((0.0, 1.0, 0.0, 1.0) if z < 1 else (0.0, 0.0, 1.0, 1.0))
body = bpy.data.objects.new('Cylinder', mesh)
body.location = (0.0, 0.0, 2.0)
scene.collection.objects.link(body)

armature = bpy.data.armatures.new('Armature')
rig = bpy.data.objects.new('Armature', armature)
scene.collection.objects.link(rig)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.mode_set(mode='EDIT')
lower = armature.edit_bones.new('Bone')
lower.head, lower.tail = (0, 0, 0), (0, 0, 2)
upper = armature.edit_bones.new('Bone.001')
upper.head, upper.tail = (0, 0, 2), (0, 0, 4)
upper.parent = lower
upper.use_connect = True
bpy.ops.object.mode_set(mode='OBJECT')

groups = [body.vertex_groups.new(name='Bone'), body.vertex_groups.new(name='Bone.001')]
for v in mesh.vertices:
    ring = rings.index(round(v.co.z, 3))
    weights = [(1.0, 0.0), (0.5, 0.5), (0.0, 1.0)][ring]
    for group, weight in zip(groups, weights):
        if weight > 0:
            group.add([v.index], weight, 'REPLACE')
body.parent = rig
body.modifiers.new('Armature', 'ARMATURE').object = rig

# A take that bends the upper bone by 45 degrees.
bpy.context.view_layer.objects.active = rig
bpy.ops.object.mode_set(mode='POSE')
bone = rig.pose.bones['Bone.001']
bone.rotation_mode = 'XYZ'
for frame, angle in ((1, 0.0), (10, math.radians(45.0))):
    bone.rotation_euler = (angle, 0.0, 0.0)
    bone.keyframe_insert('rotation_euler', frame=frame)
bpy.ops.object.mode_set(mode='OBJECT')
scene.frame_set(1)

def only(objects):
    bpy.ops.object.select_all(action='DESELECT')
    for o in objects:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objects[0]

only([rig, body])
bpy.ops.wm.collada_export(filepath=os.path.join(out, 'rigged.dae'), selected=True, include_armatures=True,
                          include_animations=True, triangulate=True)
scene.frame_set(1)
bpy.ops.export_scene.fbx(filepath=os.path.join(out, 'rigged.fbx'), use_selection=True, bake_anim=True,
                         add_leaf_bones=True)
only([rig])
scene.frame_set(1)
bpy.ops.export_anim.bvh(filepath=os.path.join(out, 'rigged.bvh'), frame_start=1, frame_end=10)
only([body])
scene.frame_set(1)
bpy.ops.export_mesh.ply(filepath=os.path.join(out, 'rigged.ply'), use_selection=True, use_colors=True,
                        use_uv_coords=False, use_mesh_modifiers=False)
scene.frame_set(1)
bpy.ops.wm.obj_export(filepath=os.path.join(out, 'rigged.obj'), export_selected_objects=True,
                      export_materials=False, export_uv=False, apply_modifiers=False, export_triangulated_mesh=True)

triangles = sum(len(p.vertices) - 2 for p in mesh.polygons)
json.dump({'vertices': len(mesh.vertices), 'triangles': triangles, 'bones': len(armature.bones), 'frames': 10},
          open(os.path.join(out, 'counts.json'), 'w'))
