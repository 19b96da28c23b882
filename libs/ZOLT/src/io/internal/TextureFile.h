#pragma once
// The texture files a model names, found from the model's folder however the model itself was named: the
// model reader gives each name relative to that folder, the host opens it from there and names it to the
// user through the one path TexturePath gives.
// Used by zolt::worker::ModelFolder (the reader's lookup), ai_utils::TextureSources and
// zolt::worker::DecodeTextureFiles.

#include <cstddef>
#include <string>
#include <string_view>

#include "ZOLT/src/io/internal/PictureFile.h"

namespace zolt::worker {

class ModelFile;

// The folder part of a model's path as the paths of its texture files begin with it: the text before its
// last separator, or "./" when there is none.
std::string ModelDirectory(const std::string& model_path);

// The path from the working folder of a texture file named from the model's folder (`from_folder`, as
// the model reader gives it: relative to that folder, or absolute): the model's directory, '/', the name;
// an absolute name as it stands. The one place a texture's name meets the model's path.
std::string TexturePath(const std::string& model_directory, const std::string& from_folder);

// Why a texture file is refused before it is opened: its name leads through a link of the kernel's process
// files (/proc/<pid>/fd/N, /dev/stdin, /dev/fd/N and their kind), which would hand over whatever the opener
// holds open.
extern const char* const THROUGH_PROCESS_FILES;

// Opens the texture file `from_folder` of a material of the model from the model's folder, as `purpose`
// says (pictures::OpenLookedAtPicture opens it first as a path only), never through a link of the kernel's
// process files. A descriptor, or -1
// with errno set; a name refused before opening also gets `refused` (empty otherwise), as the end of a
// sentence naming the file. Where the kernel cannot open without such links (before Linux 5.6), names
// whose `path` (TexturePath's) lies under /proc, /dev/fd or /dev/std* are refused by their text.
int OpenTextureFile(const ModelFile& model, const std::string& from_folder, const std::string& path,
                    pictures::OpenFor purpose, std::string& refused);

}  // namespace zolt::worker
