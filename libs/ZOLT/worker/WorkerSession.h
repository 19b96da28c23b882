#pragma once
// What every worker process does around its work, whether it reads a model or decodes pictures: reads its
// command line, confines itself, waits for its request, and from then on sends its log entries and
// progress to the host as frames on standard output. Used by zolt_import_worker and its test stand-in.

#include <functional>
#include <string>

#include "ZOLT/src/io/internal/ModelFile.h"
#include "ZOLT/src/io/worker/protocol/Frame.h"
#include "ZOLT/src/io/worker/protocol/PictureBatch.h"
#include "ZOLT/src/io/worker/protocol/WorkerRequest.h"

namespace zolt::worker {

class WorkerSession {
public:
    WorkerSession() : sink_(1) {}
    WorkerSession(const WorkerSession&) = delete;
    WorkerSession& operator=(const WorkerSession&) = delete;

    // False when the command line is not the host's, the process cannot be confined or no request came;
    // it must then end without reading anything (what failed is written to the error output, or logged
    // to the host).
    // `warm_up`, when given, runs once the process is confined and before it waits for its request, with
    // nothing it logs reaching the host; not when the request is there already (warming up pays only while
    // the worker waits).
    bool Start(int argc, char** argv, const std::function<void()>& warm_up = {});
    // For a model import: works in the model's folder, reads nothing outside it (where the kernel allows
    // this to be enforced), and opens the model and the files beside it through zolt::worker::ModelFolder.
    // False when the request is no model import or the folder cannot be entered (logged to the host).
    bool EnterModelFolder();

    // For picture decoding: from now on opens nothing at all (zolt::worker::ConfineToHandedFiles), and
    // reads the batch the request names. False when the request is no picture batch, its text does not
    // read or the confinement fails (logged to the host).
    bool EnterPictureBatch(PictureBatch& batch);

    const WorkerRequest& Request() const { return request_; }
    // The model's path as the host named it.
    const std::string& Path() const { return request_.text; }
    // What the name the user gave says the model is, as the host read it.
    ModelName Name() const { return ModelName::OfType(static_cast<file_types::Type>(request_.file_type)); }
    PipeSink& Sink() { return sink_; }

    // Sends the answer and, for a loaded file, whatever write_record writes after it.
    template <typename WriteRecord>
    void Answer(bool loaded, WriteRecord write_record)
    {
        WriteAnswerFrame(sink_, loaded);
        if (loaded) write_record(sink_);
        sink_.Flush();
    }

private:
    WorkerRequest request_;
    PipeSink sink_;
};

}  // namespace zolt::worker
