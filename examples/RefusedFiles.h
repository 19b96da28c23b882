#pragma once
// Files a host is handed and must refuse, each with what its output says of the reason: the model reader's
// own reason after the line that the file cannot be loaded, or the system's reason for a name that leads
// to no file the user may read. Shared by the example host's and the viewer's tests, which run the
// program on each.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace refused_files {

struct RefusedFile {
    std::string name;    // of the case
    std::string path;    // handed to the program
    std::string reason;  // what its output holds after the refusal
    // Whether the program must run as a user that is not root: permissions bind no root.
    bool as_other_user = false;
};

// The sample models of Debian's assimp-testmodels package, when it is installed.
inline std::filesystem::path SampleModels() {
    const std::filesystem::path models = "/usr/share/assimp/models";
    return std::filesystem::is_directory(models) ? models : std::filesystem::path();
}

// Makes the files in folder (which must let others in: a case may run as another user) and lists them.
inline std::vector<RefusedFile> MakeRefusedFiles(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<RefusedFile> files;
    const fs::path ply = folder / "cloud.obj";
    std::ofstream(ply) << "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                          "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
                          "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    files.push_back({"ply_named_obj", ply.string(), "Assimp: OBJ: Invalid face index"});
    fs::create_symlink("round.obj", folder / "loop.obj");
    fs::create_symlink("loop.obj", folder / "round.obj");
    files.push_back({"link_loop", (folder / "loop.obj").string(), "Too many levels of symbolic links"});
    fs::create_directories(folder / "locked");
    std::ofstream(folder / "locked" / "cube.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    fs::permissions(folder / "locked", fs::perms::none);
    files.push_back({"unreachable_folder", (folder / "locked" / "cube.obj").string(), "Permission denied", true});
    // A block file's first bytes: it is refused before they are read.
    std::ofstream(folder / "box.zolt") << "ZOLT";
    fs::permissions(folder / "box.zolt", fs::perms::none);
    files.push_back({"unreadable_block_file", (folder / "box.zolt").string(), "Permission denied", true});
    const fs::path models = SampleModels();
    if (!models.empty()) {
        files.push_back({"empty_obj", (models / "invalid/empty.obj").string(), "Assimp: OBJ-file is too small"});
        files.push_back({"malformed_obj", (models / "invalid/malformed.obj").string(), "Assimp: OBJ: Invalid face index"});
        files.push_back({"utf16_collada", (models / "Collada/cube_UTF16LE.dae").string(), "malformed XML"});
        files.push_back({"collada_clips", (models / "Collada/library_animation_clips.dae").string(), "as a real number"});
        files.push_back({"transparent_fbx", (models / "FBX/transparentTest.fbx").string(), "block offset is out of range"});
    }
    return files;
}

// What runs the program as the user nobody when the process is root, which permissions do not bind.
inline std::string OtherUserPrefix() {
    return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

}  // namespace refused_files
