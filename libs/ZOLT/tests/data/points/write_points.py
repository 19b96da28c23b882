# Writes objects of loose vertices (no edges, no faces) as OBJ, the way Blender 3.4 saves them:
# blender -b --python write_points.py -- <folder>. points.obj holds one object of 100 vertices, objects.obj
# two of 10 and 30. Vertex i of an object of n lies at (i % 10 / 10, i // 10 / 10, first / 10) in Blender's
# axes, first being 0 for the first object and 10 for the second; the exporter turns them to Y up
# (x, z, -y). The files beside this script were written by Blender 3.4.1 with it.
import bpy, os, sys
out = sys.argv[sys.argv.index('--') + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene

def points(name, count, first):
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata([((i % 10) / 10, (i // 10) / 10, first / 10) for i in range(count)], [], [])
    obj = bpy.data.objects.new(name, mesh)
    scene.collection.objects.link(obj)
    return obj

def save(objects, name):
    bpy.ops.object.select_all(action='DESELECT')
    for o in objects:
        o.select_set(True)
    bpy.ops.wm.obj_export(filepath=os.path.join(out, name), export_selected_objects=True,
                          export_materials=False)

save([points('Points', 100, 0)], 'points.obj')
save([points('Ten', 10, 0), points('Thirty', 30, 10)], 'objects.obj')
