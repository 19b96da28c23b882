#pragma once
// The picture worker's work: decodes each picture file the host handed it open, one after the other, with
// the one decoder (zolt::pictures::DecodePicture), and answers each in turn (see
// zolt::worker::PictureRefusal), so that the host keeps every picture answered before the worker ended,
// however it ends. Used by the worker program and its test stand-in.

#include <functional>

#include "ZOLT/src/io/internal/PictureFile.h"
#include "ZOLT/src/io/worker/protocol/PictureBatch.h"
#include "ZOLT/worker/WorkerSession.h"

namespace zolt::worker {

// The stand-in's hook: sees each readable picture's bytes before they are decoded.
using PictureLook = std::function<void(const pictures::PictureBytes& bytes)>;

// Decodes the batch's pictures in its order and answers each as soon as it is decoded: a picture that
// cannot be read or decoded is refused with its reason, and the next one follows at once.
void AnswerPictures(WorkerSession& session, const PictureBatch& batch, const PictureLook& look = {});

}  // namespace zolt::worker
