#include "ZOLT/worker/WorkerSession.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Utils/Log.h"
#include "Utils/Progress.h"
#include "ZOLT/src/io/internal/DecimalText.h"
#include "ZOLT/src/io/internal/ModelFolder.h"
#include "ZOLT/worker/WorkerConfinement.h"

#ifdef ZOLT_ADDRESS_SANITIZER
// A worker that crashes dies by its signal, and one the sanitizers stop aborts, so that the host can say
// what happened; their reports stay unsymbolized, as the symbolizer is a program the worker may not start.
// The host's own sanitizer options come on top of these.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "abort_on_error=1:symbolize=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
           "handle_abort=0";
}
extern "C" __attribute__((visibility("default"))) const char* __ubsan_default_options()
{
    return "abort_on_error=1:symbolize=0";
}
#endif

namespace zolt::worker {

namespace {

// Each entry crosses at once, so that a worker that dies next has lost none.
class FrameLogHandler : public ulog::LogHandler {
public:
    explicit FrameLogHandler(PipeSink& sink) : sink_(sink) {}

    void AddMessage(ulog::Type type, ulog::Category category, const std::string& message,
                    const std::string& caller) override
    {
        WriteLogFrame(sink_, static_cast<std::uint8_t>(type), category.Get(), message, caller);
    }

private:
    PipeSink& sink_;
};

// Whether the host's request has come, without taking it.
bool RequestWaiting()
{
    char byte = 0;
    iovec part{&byte, 1};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    return ::recvmsg(STDIN_FILENO, &message, MSG_PEEK | MSG_DONTWAIT) > 0;
}

// Under the memory limit an allocation fails: the host is told by the exit status, as nothing can be
// built to say it.
void OutOfMemory() { ::_exit(WORKER_OUT_OF_MEMORY); }

}  // namespace

bool WorkerSession::Start(int argc, char** argv, const std::function<void()>& warm_up)
{
    std::uint64_t host = 0;
    WorkerLimits limits;
    // Only digits, each number within its type, and at least one second and one file.
    if (argc != WORKER_ARGUMENTS || !io::ParseDecimal(argv[1], host) ||
        !io::ParseDecimal(argv[2], limits.memory_bytes) || !io::ParseDecimal(argv[3], limits.seconds) ||
        !io::ParseDecimal(argv[4], limits.open_files) || limits.seconds == 0 || limits.open_files == 0) {
        std::fputs("zolt_import_worker is started by the zolt library to read one model file.\n", stderr);
        return false;
    }
    const auto to_host = std::make_shared<FrameLogHandler>(sink_);
    ulog::InstallHandler(to_host);
    const std::string problem = Confine(static_cast<pid_t>(host), limits);
    if (!problem.empty()) {
        ulog::Fail("The model reader cannot be confined: " + problem + ".", "zolt_import_worker");
        return false;
    }
    std::set_new_handler(OutOfMemory);
    if (warm_up && !RequestWaiting()) {
        // Above every type of entry: nothing reaches the console, which is the host's log.
        ulog::InstallHandler(std::make_shared<ulog::IgnorantHandler>(ulog::Type::Untyped));
        warm_up();
        ulog::InstallHandler(to_host);
    }
    const std::string unread = request_.Receive(STDIN_FILENO);
    if (!unread.empty()) {
        ulog::Fail("The model reader cannot take its request: " + unread + ".", "zolt_import_worker");
        return false;
    }
    // The import's own progress, as it moves; this process's reporting is its alone.
    uprogress::Reset(true);
    uprogress::Subscribe([this] { WriteProgressFrame(sink_, uprogress::Get()); }, "zolt_import_worker");
    return true;
}

bool WorkerSession::EnterModelFolder()
{
    if (request_.kind != WorkerRequest::Kind::ImportModel || request_.files.size() != 2) {
        ulog::Fail("The model reader was asked for something else than a model.", "zolt_import_worker");
        return false;
    }
    const int model = request_.files[0];
    const int folder = request_.files[1];
    // Relative names the model gives (its textures) are looked at from its folder.
    if (::fchdir(folder) != 0) {
        ulog::Fail("The model reader cannot enter the model's folder: " + std::string(std::strerror(errno)) + ".",
                   "zolt_import_worker");
        return false;
    }
    bool landlocked = false;
    const std::string problem = ConfineReadingTo(folder, landlocked);
    if (!problem.empty()) {
        ulog::Fail("The model reader cannot be confined to the model's folder: " + problem + ".", "zolt_import_worker");
        return false;
    }
    ModelFolder::Install(request_.text, {model, request_.model_bytes}, folder);
    return true;
}

bool WorkerSession::EnterPictureBatch(PictureBatch& batch)
{
    std::string problem;
    if (request_.kind != WorkerRequest::Kind::DecodePictures) {
        problem = "it was asked for something else than pictures";
    } else if (!(problem = batch.FromText(request_.text)).empty() || batch.names.size() != request_.files.size()) {
        problem = "its request does not read" + (problem.empty() ? std::string() : ": " + problem);
    } else if (!(problem = ConfineToHandedFiles()).empty()) {
        problem = "it cannot be confined: " + problem;
    }
    if (!problem.empty()) ulog::Fail("The picture reader cannot start: " + problem + ".", "zolt_import_worker");
    return problem.empty();
}

}  // namespace zolt::worker
