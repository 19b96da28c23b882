#pragma once
// The texture files a model names, found from the model's folder however the model itself was named: the
// model reader looks at a texture and the host opens it through the one name TextureFromModelFolder gives.
// Used by zolt::worker::ModelFolder (the reader's lookup), zolt::AssimpImporter and zolt::worker::DecodeTextureFiles.

#include <string>

namespace zolt::worker {

class ModelFile;

// The folder part of a model's path as the names of its texture files begin with it: the text before the
// last '/' or '\\', or "./" when there is neither.
std::string ModelDirectory(const std::string& model_path);

// A texture file's name as a material of the model at `model_path` holds it (ModelDirectory, '/', the path
// the model gives; or an absolute path) as it is named from the model's folder: the path the model gave,
// or the name itself when it does not start with the model's directory.
std::string TextureFromModelFolder(const std::string& model_path, const std::string& name);

// Why a texture file is refused before it is opened: its name leads through a link of the kernel's process
// files (/proc/<pid>/fd/N, /dev/stdin, /dev/fd/N and their kind), which would hand over whatever the opener
// holds open.
extern const char* const THROUGH_PROCESS_FILES;

// Opens the texture file `name` of a material of the model (as TextureFromModelFolder takes it) from the
// model's folder, for reading, without blocking on a FIFO and never through a link of the kernel's process
// files. A descriptor, or -1 with errno set; a name refused before opening also gets `refused` (empty
// otherwise), as the end of a sentence naming the file. Where the kernel cannot open without such links
// (before Linux 5.6), names that lie under /proc, /dev/fd or /dev/std* are refused by their text.
int OpenTextureFile(const ModelFile& model, const std::string& name, std::string& refused);

}  // namespace zolt::worker
