// The model reader worker: confines itself, imports one model file with our checks, Assimp and our
// conversion, exactly as an import in the host would, and sends what the import logs, its progress and
// the import record to the host. Started by zolt::AssimpImporter for every file Assimp reads, so that
// whatever a file does to the reader, the host goes on. Asked for pictures instead, it decodes the picture
// files the host handed it, opening nothing itself (zolt::worker::DecodePicturesInWorker).

#include <malloc.h>
#include <unistd.h>

#include "ZOLT/src/io/assimp/AssimpImporter.h"
#include "ZOLT/src/io/worker/ImportRecord.h"
#include "ZOLT/src/io/worker/PictureAnswers.h"
#include "ZOLT/src/io/worker/WorkerSession.h"

int main(int argc, char** argv)
{
    zolt::worker::WorkerSession session;
    if (!session.Start(argc, argv)) return 2;
    if (session.Request().kind == zolt::worker::WorkerRequest::Kind::DecodePictures) {
        zolt::worker::PictureBatch batch;
        if (!session.EnterPictureBatch(batch)) return 2;
        zolt::worker::AnswerPictures(session, batch);
        ::_exit(0);
    }
    if (!session.EnterModelFolder()) return 2;
    zolt::AssimpImporter importer;
    const bool loaded = importer.LoadFileInProcess(session.Path());
    // Assimp's scene is gone; its pages go back before the host takes its own copy of the parts, so that
    // the two processes together hold little more than one import does.
    ::malloc_trim(0);
    session.Answer(loaded, [&](zolt::worker::PipeSink& sink) {
        zolt::worker::WriteImportRecord(
            importer.GetImportedParts(), [&](const void* data, std::size_t size) { return sink.Write(data, size); },
            [&](const void* data, std::size_t size) { return sink.Lend(data, size); });
    });
    // The pipe may still hold pages of the parts that the host has not read: the process ends here,
    // without freeing them (freeing writes into them).
    ::_exit(0);
}
