#pragma once
// Where an import opens its files. In the model reader worker the host hands over the model, already open,
// and its folder: every other file the model names (an OBJ file's material libraries) is opened below that
// folder only, a regular file or nothing. Elsewhere (imports in this process) files open by their path.
// Used by the checks, Assimp's file access (zolt::worker::ModelFileSystem) and the texture lookup.

#include <cstdint>
#include <string>

namespace zolt::worker {

// A regular file open for reading and its size when it opened; fd -1 when none is.
struct OpenedFile {
    int fd = -1;
    std::uint64_t size = 0;
};

class ModelFolder {
public:
    // From now on this process opens `model` (the path the host named) as the open `handed` file, of the
    // size the host found, and every other path as a file below `folder_fd`, the model's folder. Both
    // descriptors stay this object's.
    static void Install(const std::string& model, OpenedFile handed, int folder_fd);

    // True for the model the host handed over (installed above): a regular file, as the host found the very
    // descriptor.
    static bool IsHanded(const std::string& path);
    // A new descriptor of the regular file at path, opened for reading without blocking, with its size
    // (the handed model's as the host found it: it is not looked at again); fd -1 when none. In the
    // worker, a file that is missing, lies outside the folder (".." above it included), cannot be opened
    // (no permission) or is a FIFO, a device or a socket gets one warning saying which; a `probe` (whether
    // a file is there, which readers ask of paths they guess) says nothing of a missing one.
    static OpenedFile Open(const std::string& path, bool probe = false);
    // The path to look at for a texture file the import names from the model's folder (relative to it, or
    // absolute): in the worker, the name itself, as the model's folder is the worker's working folder;
    // elsewhere, its path from the model's directory (TexturePath).
    static std::string Local(const std::string& model_directory, const std::string& from_folder);
};

}  // namespace zolt::worker
