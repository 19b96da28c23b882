// The model reader worker: confines itself, imports one model file with our checks, Assimp and our
// conversion, exactly as an import in the host would, and sends what the import logs, its progress and
// the import record to the host. Started by zolt::AssimpImporter for every file Assimp reads, so that
// whatever a file does to the reader, the host goes on. Asked for pictures, instead of a model or after one,
// it decodes the picture files the host handed it, opening nothing itself
// (zolt::worker::DecodePicturesInWorker).

#include <malloc.h>
#include <memory>
#include <unistd.h>

#include "ZOLT/src/io/assimp/AssimpImporter.h"
#include "ZOLT/src/io/worker/ImportRecord.h"
#include "ZOLT/src/io/worker/PictureAnswers.h"
#include "ZOLT/src/io/worker/WorkerSession.h"

namespace {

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
    if (!session.Start(argc, argv)) return 2;
    if (session.Request().kind == zolt::worker::WorkerRequest::Kind::DecodePictures) DecodePictures(session);
    if (!session.EnterModelFolder()) return 2;
    auto importer = std::make_unique<zolt::AssimpImporter>();
    const bool loaded = importer->LoadFileInProcess(session.Path());
    // Assimp's scene is gone; its pages go back before the host takes its own copy of the parts, so that
    // the two processes together hold little more than one import does.
    ::malloc_trim(0);
    session.Answer(loaded, [&](zolt::worker::PipeSink& sink) {
        zolt::worker::WriteImportRecord(
            importer->GetImportedParts(), [&](const void* data, std::size_t size) { return sink.Write(data, size); },
            [&](const void* data, std::size_t size) { return sink.Lend(data, size); });
    });
    // The host may send the pictures the model names, once it has read the whole answer: only then may the
    // parts lent to the pipe be freed. Without a request the pipe may still hold their pages, so the
    // process ends without freeing them (freeing writes into them).
    if (loaded && session.TakeFollowingRequest()) {
        importer.reset();
        ::malloc_trim(0);
        DecodePictures(session);
    }
    ::_exit(0);
}
