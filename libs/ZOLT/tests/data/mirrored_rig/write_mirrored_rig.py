# Writes a rig whose armature object is mirrored, moved, turned and scaled, as COLLADA and FBX:
# blender -b --python write_mirrored_rig.py -- <folder> (Blender 3.4, default export settings otherwise).
# The armature stands at (2, 3, 1), turned 30 degrees about Z and scaled (-1.5, 1.5, 1.5), a mirror in its
# x; its three bones run up its z axis from 0 to 3; a cylinder of 16 sides, radius 0.3 and z 0 to 3 in the
# armature's space, is parented to it and skinned to the bones (rings at z 1 and 2 half on each bone beside
# them). Blender shows every face of the cylinder turned out (it prints that count) and prints where it shows
# the cylinder and the bones' heads, in y-up axes (x, z, -y): cylinder [1.554, 1.0, -3.446]
# [2.446, 5.5, -2.554], heads at (2, 1, -3), (2, 2.5, -3) and (2, 4, -3). rig.dae and rig.fbx beside it
# were written by Blender 3.4.1 with it.
import bpy, bmesh, math, os, sys
out = sys.argv[sys.argv.index('--') + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene

mesh = bpy.data.meshes.new('Cylinder')
bm = bmesh.new()
rings = [0.0, 1.0, 2.0, 3.0]
sides = 16
verts = [[bm.verts.new((0.3 * math.cos(2 * math.pi * i / sides), 0.3 * math.sin(2 * math.pi * i / sides), z))
          for i in range(sides)] for z in rings]
for r in range(len(rings) - 1):
    for i in range(sides):
        j = (i + 1) % sides
        bm.faces.new((verts[r][i], verts[r][j], verts[r + 1][j], verts[r + 1][i]))
bm.faces.new(list(reversed(verts[0])))
bm.faces.new(verts[-1])
bm.to_mesh(mesh)
bm.free()
body = bpy.data.objects.new('Cylinder', mesh)
scene.collection.objects.link(body)

armature = bpy.data.armatures.new('Armature')
rig = bpy.data.objects.new('Armature', armature)
scene.collection.objects.link(rig)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.mode_set(mode='EDIT')
names = ['Bone', 'Bone.001', 'Bone.002']
parent = None
for k, name in enumerate(names):
    bone = armature.edit_bones.new(name)
    bone.head, bone.tail = (0, 0, k), (0, 0, k + 1)
    if parent is not None:
        bone.parent = parent
        bone.use_connect = True
    parent = bone
bpy.ops.object.mode_set(mode='OBJECT')

groups = [body.vertex_groups.new(name=name) for name in names]
for v in mesh.vertices:
    ring = int(round(v.co.z))
    weights = {0: {0: 1.0}, 1: {0: 0.5, 1: 0.5}, 2: {1: 0.5, 2: 0.5}, 3: {2: 1.0}}[ring]
    for group, weight in weights.items():
        groups[group].add([v.index], weight, 'REPLACE')
body.parent = rig
body.modifiers.new('Armature', 'ARMATURE').object = rig
rig.location = (2.0, 3.0, 1.0)
rig.rotation_euler = (0.0, 0.0, math.radians(30.0))
rig.scale = (-1.5, 1.5, 1.5)
bpy.context.view_layer.update()

bpy.ops.object.select_all(action='DESELECT')
rig.select_set(True)
body.select_set(True)
bpy.ops.wm.collada_export(filepath=os.path.join(out, 'rig.dae'), selected=True, include_armatures=True,
                          triangulate=True)
bpy.ops.export_scene.fbx(filepath=os.path.join(out, 'rig.fbx'), use_selection=True, add_leaf_bones=False,
                         bake_anim=False)

depsgraph = bpy.context.evaluated_depsgraph_get()
shown = [body.matrix_world @ v.co for v in body.evaluated_get(depsgraph).data.vertices]
axes = [(p.x, p.z, -p.y) for p in shown]
print('cylinder', [round(min(p[i] for p in axes), 3) for i in range(3)],
      [round(max(p[i] for p in axes), 3) for i in range(3)])
for bone in armature.bones:
    head = rig.matrix_world @ bone.head_local
    print('head', bone.name, round(head.x, 3), round(head.z, 3), round(-head.y, 3))
# Faces whose normal, as Blender shows it, points away from the cylinder's axis (the line of the heads).
evaluated = body.evaluated_get(depsgraph).data
normal_matrix = body.matrix_world.to_3x3().inverted().transposed()
base = rig.matrix_world @ armature.bones[0].head_local
axis = ((rig.matrix_world @ armature.bones[2].head_local) - base).normalized()
outward = 0
for polygon in evaluated.polygons:
    centre = body.matrix_world @ polygon.center
    away = (centre - base) - axis * (centre - base).dot(axis)
    if away.length < 1e-6:
        away = axis * (1 if (centre - base).dot(axis) > 0 else -1)
    outward += (normal_matrix @ polygon.normal).dot(away) > 0
print('outward', outward, 'of', len(evaluated.polygons))
