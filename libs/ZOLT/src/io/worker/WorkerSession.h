#pragma once
// What every model reader worker process does around its import: reads its command line, confines
// itself, waits for the model's path, and from then on sends its log entries and progress to the host as frames on standard output.
// Used by zolt_import_worker and its test stand-in.

#include <string>

#include "ZOLT/src/io/worker/Frame.h"

namespace zolt::worker {

class WorkerSession {
public:
    WorkerSession() : sink_(1) {}
    WorkerSession(const WorkerSession&) = delete;
    WorkerSession& operator=(const WorkerSession&) = delete;

    // False when the command line is not the host's, the process cannot be confined or no path came; it
    // must then end without reading the file (what failed is written to the error output, or logged to the host).
    bool Start(int argc, char** argv);

    const std::string& Path() const { return path_; }
    zolt::worker::PipeSink& Sink() { return sink_; }

    // Sends the answer and, for a loaded file, whatever write_record writes after it.
    template <typename WriteRecord>
    void Answer(bool loaded, WriteRecord write_record)
    {
        zolt::worker::WriteAnswerFrame(sink_, loaded);
        if (loaded) write_record(sink_);
        sink_.Flush();
    }

private:
    std::string path_;
    zolt::worker::PipeSink sink_;
};

}  // namespace zolt::worker
