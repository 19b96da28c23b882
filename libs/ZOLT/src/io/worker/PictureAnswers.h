#pragma once
// The picture worker's work: decodes each picture file the host handed it open, with the one decoder
// (zolt::pictures::DecodePicture), and answers each in turn (see zolt::worker::PictureRefusal), so that the
// host keeps every picture answered before the worker ended, however it ends. Used by the worker program
// and its test stand-in.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ZOLT/src/io/internal/PictureFile.h"
#include "ZOLT/src/io/worker/PictureBatch.h"
#include "ZOLT/src/io/worker/WorkerSession.h"

namespace zolt::worker {

// The stand-in's hooks: each sees a picture's bytes, `decoding` where the picture is decoded (on any of the
// decoding threads), `answering` on the main thread before its answer is sent.
struct PictureHooks {
    std::function<void(const pictures::PictureBytes& bytes)> decoding;
    std::function<void(const pictures::PictureBytes& bytes)> answering;
};

// Decodes the batch's pictures, on a few threads when they give them enough to decode (on one when the
// batch asks for one at a time), and answers each in the batch's order.
void AnswerPictures(WorkerSession& session, const PictureBatch& batch, const PictureHooks& hooks = {});

}  // namespace zolt::worker
