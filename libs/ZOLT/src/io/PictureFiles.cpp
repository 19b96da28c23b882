/*
 * Decodes one picture file by sending a one-path list to the worker and splitting its single
 * outcome into picture and reason.
 */
#include "ZOLT/src/io/PictureFiles.h"

#include <utility>

#include "ZOLT/src/io/worker/host/PicturesInWorker.h"

namespace zolt::io {

std::shared_ptr<Image> DecodePictureFile(const std::string& path, std::string& reason)
{
    worker::PictureOutcome outcome = std::move(worker::DecodePicturesInWorker({path}).front());
    reason = std::move(outcome.reason);
    return std::move(outcome.picture);
}

}  // namespace zolt::io
