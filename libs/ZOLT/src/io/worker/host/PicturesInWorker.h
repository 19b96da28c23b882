#pragma once
// Decodes picture files in confined worker processes, as model files are read: this process opens each
// file, with its working folder and credentials of the moment, looks at what it opened (only a regular
// file of an ordinary file system can be a picture) and hands the worker the open files, which it decodes
// one after the other with the one decoder without opening anything itself. A worker decodes the pictures
// of one call only, and never a model. Whatever a picture does to the decoder (a crash, an abort, a limit),
// that picture fails alone: the pictures answered before it are kept, and those after it go to a fresh
// worker. Used by zolt::Image::LoadFromFile and the model import's textures.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZOLT/src/io/internal/PictureFile.h"
#include "ZOLT/src/io/worker/protocol/PictureBatch.h"

namespace zolt {
class Image;
}

namespace zolt::worker {

// What became of one picture file.
struct PictureOutcome {
    // Null when the picture was not decoded; the caller's alone otherwise.
    std::shared_ptr<zolt::Image> picture;
    // Why not, as the end of a sentence naming the file ("is truncated", "cannot be opened: ...",
    // "made the picture reader stop: the picture reader stopped on SIGSEGV"); empty when decoded or past
    // the budget.
    std::string reason;
    // Not handed to a worker: the file cannot be a picture, and `reason` says what it is ("is not a regular
    // file but a FIFO", "lies on the kernel's proc file system, ...").
    bool not_a_picture_file = false;
    // Not decoded because its sides, width x height, would take the pictures past the budget.
    bool past_budget = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Opens the picture file of a call at this position of its paths as `purpose` says
// (pictures::OpenLookedAtPicture opens it as a path first, and for reading only once it was looked at): a
// descriptor, or -1 with errno set; a file refused before it was opened also gets `refused`, why, as the
// end of a sentence naming it.
using PictureOpener = std::function<int(std::size_t index, pictures::OpenFor purpose, std::string& refused)>;

// One outcome per path, in order. The pictures together take at most `budget` bytes of RGBA pixels,
// weighed from their headers before decoding, in order. Nothing is logged but what the workers themselves
// log: each caller words its failures. The files go in batches of up to a hundred or so; a batch with
// enough to decode, or more files than one worker's request carries, is shared among a few workers that
// decode at once, each its part. The files open by their paths from the working folder, or through `open`
// when it is given.
std::vector<PictureOutcome> DecodePicturesInWorker(const std::vector<std::string>& paths,
                                                   std::uint64_t budget = PictureBatch::UNLIMITED,
                                                   const PictureOpener& open = {});

}  // namespace zolt::worker
