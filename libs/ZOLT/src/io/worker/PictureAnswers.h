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

// `look`, when given, sees each picture's bytes before they are decoded (the stand-in's hook).
void AnswerPictures(WorkerSession& session, const PictureBatch& batch,
                    const std::function<void(const pictures::PictureBytes& bytes)>& look = {});

}  // namespace zolt::worker
