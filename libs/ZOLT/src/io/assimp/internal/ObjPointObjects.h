#pragma once
// The objects of an OBJ file that hold vertices but no faces, lines or points (loose vertices, as Blender
// writes them), read as point clouds: Assimp's reader keeps of an object only what its faces name. Used by
// zolt::AssimpImporter after Assimp has read an OBJ file.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <assimp/types.h>

struct aiScene;

namespace ai_utils {

// One object's vertices in file order; normals, uvs and colours only where every vertex has one.
struct ObjPointObject {
    std::string name;
    std::vector<aiVector3D> positions;
    std::vector<aiVector3D> normals;
    std::vector<aiVector3D> uvs;
    std::vector<aiColor4D> colors;
};

// What the text holds of point objects. Objects begin at `o` lines; an object without one (the text before
// the first) is named by its first `g` line. An object counts once it has a vertex and no face, line or
// point statement. While the text has such statements elsewhere, the vertices before the first `o` line
// are left out: faces of later objects may name them. An object's normals and uvs go with its vertices one
// by one when it has as many of them as vertices; otherwise they are left out with a warning. A vertex line
// holds three numbers, four (divided by the last) or six (a colour after the position), as Assimp's reader
// takes them.
struct ObjPointObjects {
    std::vector<ObjPointObject> objects;
    // Whether any line is a face, line or point statement.
    bool has_faces = false;
    // Why the text cannot be read (a vertex line it cannot take), or empty.
    std::string problem;
};
ObjPointObjects ReadObjPointObjects(const char* text, std::size_t size);

// Whether the scene Assimp read from an OBJ file has an object that kept nothing: a node below the root
// without meshes or children, as a point object leaves.
bool HasEmptyObjects(const aiScene& scene);

// Gives each object a mesh of points without faces: on the first empty node below the root of its name
// that no other took, or on a node of its own added there.
void AddPointObjects(aiScene& scene, std::vector<ObjPointObject> objects);

// For the OBJ file at the path, read by Assimp into `scene` (null when Assimp could not read it): adds the
// point objects Assimp left out when the scene has empty objects; without a scene, makes one of them when
// the file has no face, line or point statement at all (Assimp's reader refuses such a file whose normals
// are fewer than its vertices). The reason the file is refused, or empty.
std::string AddObjPointObjects(const std::string& path, std::unique_ptr<aiScene>& scene);

}  // namespace ai_utils
