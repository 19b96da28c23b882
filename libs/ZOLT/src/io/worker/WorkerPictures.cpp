#include "ZOLT/src/io/worker/WorkerPictures.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "Utils/Log.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/worker/Frame.h"
#include "ZOLT/src/io/worker/ImportRecord.h"
#include "ZOLT/src/io/worker/WorkerImport.h"
#include "ZOLT/src/io/worker/WorkerProcess.h"
#include "ZOLT/src/io/worker/WorkerRequest.h"

namespace zolt::worker {

namespace {

// Descriptors the worker keeps beside those of a batch: its standard streams and what its libraries open.
constexpr std::uint32_t WORKER_OWN_FILES = 8;
// Descriptors this process needs to start a worker: its pipes, its socket and its process descriptor.
constexpr std::size_t WORKER_START_FILES = 8;

// The next `size` bytes of a source, and no more: one picture of the worker's answer.
class BoundedSource : public RecordSource {
public:
    BoundedSource(RecordSource& source, std::uint64_t size) : source_(source), left_(size) {}

    std::size_t Read(void* data, std::size_t size) override
    {
        const std::size_t got = source_.Read(data, static_cast<std::size_t>(std::min<std::uint64_t>(size, left_)));
        left_ -= got;
        return got;
    }

private:
    RecordSource& source_;
    std::uint64_t left_;
};

// The open files of one batch, closed when it is done.
struct OpenPictures {
    std::vector<int> fds;
    // The index of the path each descriptor is of.
    std::vector<std::size_t> indices;

    ~OpenPictures()
    {
        for (int fd : fds) ::close(fd);
    }
};

bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

// Leaves this process the descriptors that starting the batch's worker takes, above the standard streams
// where a worker's descriptors go; the batch's last files give theirs back and are opened again for the
// next batch. Near its open-file limit, a host decodes its pictures a few at a time rather than failing to
// start a worker for them.
void LeaveRoomForAWorker(OpenPictures& batch, std::size_t& next)
{
    std::vector<int> room;
    while (room.size() < WORKER_START_FILES) {
        const int fd = ::fcntl(batch.fds.front(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (fd >= 0) {
            room.push_back(fd);
            continue;
        }
        if (!OutOfDescriptors(errno) || batch.fds.size() == 1) break;
        ::close(batch.fds.back());
        next = batch.indices.back();
        batch.fds.pop_back();
        batch.indices.pop_back();
    }
    for (int fd : room) ::close(fd);
}

// Takes the answer for one picture; false, with the problem, when there is none.
bool TakeOnePicture(PipeSource& source, PictureOutcome& outcome, std::string& problem)
{
    Frame frame;
    if (!ReadUntilAnswer(source, frame, problem)) return false;
    if (frame.kind == FrameKind::Refused) {
        PictureRefusal refusal;
        if (!ReadPictureRefusal(source, refusal, problem)) return false;
        outcome.past_budget = refusal.past_budget;
        outcome.width = refusal.width;
        outcome.height = refusal.height;
        outcome.reason = refusal.past_budget ? std::string() : refusal.reason;
        if (!outcome.past_budget && outcome.reason.empty()) outcome.reason = "cannot be decoded";
        return true;
    }
    std::uint64_t size = 0;
    if (!source.ReadAll(&size, sizeof size) ||
        size > PictureRecordSize(pictures::MAX_SIDE, pictures::MAX_SIDE, 4)) {
        problem = "the picture reader's answer holds a picture of a wrong length";
        return false;
    }
    BoundedSource picture(source, size);
    problem = ReadPictureRecord(picture, outcome.picture);
    return problem.empty();
}

// Decodes the batch's pictures from `first` on in one worker; the index of the first picture it did not
// answer (each picture up to there has its outcome). A worker that decodes several pictures at once and
// fails may have failed on any of those it had started: its pictures from the one it failed at go to a
// worker that decodes one at a time (`one_at_a_time` is set), so that the failure is told of the picture
// that caused it. A worker out of time is not asked again: it was waiting for the picture it failed at.
std::size_t DecodeBatch(const std::string& program, const WorkerLimits& limits, const OpenPictures& batch,
                        std::size_t first, const std::vector<std::string>& paths, std::uint64_t& budget_left,
                        std::vector<PictureOutcome>& outcomes, bool& one_at_a_time)
{
    PictureBatch text;
    text.budget = budget_left;
    text.one_at_a_time = one_at_a_time;
    one_at_a_time = false;
    WorkerRequest request;
    request.kind = WorkerRequest::Kind::DecodePictures;
    for (std::size_t i = first; i < batch.fds.size(); ++i) {
        text.names.push_back(paths[batch.indices[i]]);
        request.files.push_back(batch.fds[i]);
    }
    request.text = text.ToText();
    std::string not_started;
    std::unique_ptr<WorkerProcess> worker = HandToWorker(program, limits, request, not_started);
    if (worker == nullptr) {
        for (std::size_t i = first; i < batch.fds.size(); ++i) {
            outcomes[batch.indices[i]].reason = "cannot be decoded: the picture reader " + program +
                                                " cannot be started: " + not_started;
        }
        return batch.fds.size();
    }
    PipeSource source(worker->Output(), std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds),
                      limits.memory_bytes, WatchedWriter(*worker));
    for (std::size_t i = first; i < batch.fds.size(); ++i) {
        PictureOutcome& outcome = outcomes[batch.indices[i]];
        std::string problem;
        const bool taken = TakeOnePicture(source, outcome, problem);
        const std::uint64_t weight =
            outcome.picture != nullptr ? std::uint64_t(outcome.picture->GetWidth()) * outcome.picture->GetHeight() * 4 : 0;
        // The budget bounds what this process holds, whatever the worker does.
        if (taken && weight > budget_left) problem = "the picture reader's answer holds a picture past the budget";
        if (!taken || weight > budget_left) {
            outcome = PictureOutcome();
            if (!text.one_at_a_time && i + 1 < batch.fds.size() && !source.TimedOut()) {
                worker->EndRequests();
                worker->Stop();
                worker->ForwardErrors(true);
                one_at_a_time = true;
                return i;
            }
            outcome.reason = "cannot be decoded: " +
                             DescribeFailedAnswer(*worker, source, problem, limits, WorkerTask::DecodePictures);
            return i + 1;
        }
        budget_left -= weight;
    }
    // Each picture was read and checked whole on its own: one the worker sends more after is kept.
    if (!EndAfterAnswer(*worker, source, limits, WorkerTask::DecodePictures,
                        "for " + std::to_string(batch.fds.size() - first) + " pictures",
                        "zolt::worker::DecodePicturesInWorker")) {
        ulog::Warn("The picture reader sent bytes after its last answer; they were dropped.",
                   "zolt::worker::DecodePicturesInWorker");
    }
    return batch.fds.size();
}

}  // namespace

std::vector<PictureOutcome> DecodePicturesInWorker(const std::vector<std::string>& paths, std::uint64_t budget)
{
    std::vector<PictureOutcome> outcomes(paths.size());
    const WorkerLimits limits = WithinHardLimits(CurrentWorkerLimits());
    const std::string program = WorkerProgram();
    const std::size_t batch_size = std::clamp<std::size_t>(
        limits.open_files > WORKER_OWN_FILES ? limits.open_files - WORKER_OWN_FILES : 1, 1, MAX_REQUEST_FILES);
    bool started = false;
    std::uint64_t budget_left = budget;
    for (std::size_t next = 0; next < paths.size();) {
        OpenPictures batch;
        for (; next < paths.size() && batch.fds.size() < batch_size; ++next) {
            // Opened as the picture file reader opens: a FIFO must not block this process.
            const int fd = WorkerProcess::AboveStandardStreams(
                ::open(paths[next].c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            // Out of descriptors: the batch is what is open, and the rest are opened after it.
            if (fd < 0 && OutOfDescriptors(errno) && !batch.fds.empty()) break;
            if (fd < 0) {
                outcomes[next].reason = std::string("cannot be opened: ") + std::strerror(errno);
                continue;
            }
            batch.fds.push_back(fd);
            batch.indices.push_back(next);
        }
        if (batch.fds.empty()) continue;
        LeaveRoomForAWorker(batch, next);
        if (program.empty()) {
            for (std::size_t index : batch.indices) {
                outcomes[index].reason = "cannot be decoded: the picture reader cannot be started: it is not found";
            }
            continue;
        }
        // A worker that failed on a picture leaves the rest of its batch to the next one.
        bool one_at_a_time = false;
        for (std::size_t first = 0; first < batch.fds.size();) {
            first = DecodeBatch(program, limits, batch, first, paths, budget_left, outcomes, one_at_a_time);
            started = true;
        }
    }
    // The next call's worker starts once this one is gone, so that the two never hold memory together;
    // so does the model's worker that waited for pictures none of which opened.
    if (EndModelsWorker() || started) StartSpareWorker(program, limits);
    return outcomes;
}

}  // namespace zolt::worker
