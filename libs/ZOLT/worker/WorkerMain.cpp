// The worker program, a model's reader or a pictures' decoder: confines itself, imports one model file with
// our checks, Assimp and our conversion, exactly as an import in the host would, and sends what the import
// logs, its progress and the import record to the host. Started by zolt::AssimpImporter for every file
// Assimp reads, so that whatever a file does to the reader, the host goes on. Asked for pictures, it decodes
// the picture files the host handed it, opening nothing itself (zolt::worker::DecodePicturesInWorker): a
// worker that read a model never sees a picture, and one that decodes pictures never sees a model.

#include <malloc.h>
#include <cstdint>
#include <memory>
#include <vector>

#include <stb_image_write.h>
#include <unistd.h>

#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/worker/host/ImportRecord.h"
#include "ZOLT/worker/PictureAnswers.h"
#include "ZOLT/worker/WorkerSession.h"

namespace {

// Appends what stb's writers give to a vector.
void Append(void* context, void* data, int size)
{
    auto& bytes = *static_cast<std::vector<std::uint8_t>*>(context);
    bytes.insert(bytes.end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

// Waiting for its request, the worker touches what an import and a picture's decoding touch first (the
// code of Assimp, the conversion and the decoder, their first memory), on a model and pictures of its own:
// a fresh process would otherwise spend several times the import of a small model on that.
void WarmUp()
{
    zolt::AssimpImporter().WarmUp();
    std::vector<std::uint8_t> pixels(16 * 16 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> png;
    std::vector<std::uint8_t> jpeg;
    stbi_write_png_to_func(Append, &png, 16, 16, 3, pixels.data(), 16 * 3);
    stbi_write_jpg_to_func(Append, &jpeg, 16, 16, 3, pixels.data(), 90);
    zolt::pictures::DecodePicture(png.data(), png.size(), "warm-up.png");
    zolt::pictures::DecodePicture(jpeg.data(), jpeg.size(), "warm-up.jpg");
}

void DecodePictures(zolt::worker::WorkerSession& session)
{
    zolt::worker::PictureBatch batch;
    if (!session.EnterPictureBatch(batch)) ::_exit(2);
    zolt::worker::AnswerPictures(session, batch);
    ::_exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    zolt::worker::WorkerSession session;
    if (!session.Start(argc, argv, WarmUp)) return 2;
    if (session.Request().kind == zolt::worker::WorkerRequest::Kind::DecodePictures) DecodePictures(session);
    if (!session.EnterModelFolder()) return 2;
    auto importer = std::make_unique<zolt::AssimpImporter>();
    // The process ends right after its answer, and with it the index arrays of the faces of Assimp's scene.
    const bool loaded = importer->LoadFileInProcess(session.Path(), session.Name(),
                                                    zolt::AssimpImporter::SceneRelease::LeavingFaceIndices);
    // The rest of Assimp's scene is gone; its pages go back before the host takes its own copy of the
    // parts, so that the two processes together hold little more than one import does (the face indices
    // weigh less than the scene's other arrays did then).
    ::malloc_trim(0);
    session.Answer(loaded, [&](zolt::worker::PipeSink& sink) {
        zolt::worker::WriteImportRecord(
            importer->GetImportedParts(), [&](const void* data, std::size_t size) { return sink.Write(data, size); },
            [&](const void* data, std::size_t size) { return sink.Lend(data, size); });
    });
    // The pipe may still hold the pages of the parts lent to it: the process ends without freeing them
    // (freeing writes into them).
    ::_exit(0);
}
