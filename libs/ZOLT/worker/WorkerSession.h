#pragma once
// What every model reader worker process does around its import: reads its command line, confines
// itself, waits for the model's path, and from then on sends its log entries and progress to the host as frames on standard output.
// Used by zolt_import_worker and its test stand-in.

#include <string>

#include "ZOLT/src/io/assimp/internal/WorkerFrames.h"

namespace zolt_worker {

class Session {
public:
    Session() : sink_(1) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // False when the command line is not the host's, the process cannot be confined or no path came; it
    // must then end without reading the file (what failed is written to the error output, or logged to the host).
    bool Start(int argc, char** argv);

    const std::string& Path() const { return path_; }
    ai_utils::PipeSink& Sink() { return sink_; }

    // Sends the answer and, for a loaded file, whatever write_record writes after it.
    template <typename WriteRecord>
    void Answer(bool loaded, WriteRecord write_record)
    {
        ai_utils::WriteAnswerFrame(sink_, loaded);
        if (loaded) write_record(sink_);
        sink_.Flush();
    }

private:
    std::string path_;
    ai_utils::PipeSink sink_;
};

}  // namespace zolt_worker
