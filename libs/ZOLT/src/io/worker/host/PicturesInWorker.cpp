#include "ZOLT/src/io/worker/host/PicturesInWorker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Utils/Log.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/internal/PictureFile.h"
#include "ZOLT/src/io/internal/SystemCalls.h"
#include "ZOLT/src/io/worker/host/FrameLog.h"
#include "ZOLT/src/io/worker/host/ImportInWorker.h"
#include "ZOLT/src/io/worker/host/PictureRecord.h"
#include "ZOLT/src/io/worker/host/PictureShares.h"
#include "ZOLT/src/io/worker/host/WorkerProcess.h"
#include "ZOLT/src/io/worker/host/WorkerSetup.h"
#include "ZOLT/src/io/worker/protocol/Frame.h"
#include "ZOLT/src/io/worker/protocol/WireCodec.h"
#include "ZOLT/src/io/worker/protocol/WorkerRequest.h"

namespace zolt::worker {

namespace {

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
    // The index of the path each descriptor is of, the bytes the file takes on disk (what a worker's share
    // is weighed by) and the bytes it holds (what the worker reads).
    std::vector<std::size_t> indices;
    std::vector<std::uint64_t> sizes;
    std::vector<std::uint64_t> lengths;

    ~OpenPictures()
    {
        for (int fd : fds) ::close(fd);
    }

    void GiveBackLast()
    {
        ::close(fds.back());
        fds.pop_back();
        indices.pop_back();
        sizes.pop_back();
        lengths.pop_back();
    }
};

bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

// Opens the picture file for a worker, unless it cannot be one: -1 then, with the outcome saying why and,
// when it could not be opened, the error. The one look at what was opened gives its sizes.
int OpenPictureFile(const std::vector<std::string>& paths, std::size_t index, const PictureOpener& open,
                    PictureOutcome& outcome, pictures::PictureFileLook& look, int& error)
{
    std::string refused;
    const int fd = zolt::system_calls::AboveStandardStreams(pictures::OpenLookedAtPicture(
        [&](pictures::OpenFor purpose) {
            return open ? open(index, purpose, refused) : ::open(paths[index].c_str(), pictures::OpenFlags(purpose));
        },
        look));
    error = fd < 0 ? errno : 0;
    if (fd >= 0) return fd;
    if (!refused.empty() || !look.reason.empty()) {
        outcome.reason = !refused.empty() ? refused : look.reason;
        outcome.not_a_picture_file = true;
    } else {
        outcome.reason = std::string("cannot be opened: ") + std::strerror(error);
    }
    return -1;
}

// Leaves this process the descriptors that starting up to `wanted` workers takes, above the standard
// streams where a worker's descriptors go; the workers there is room for. Room for one is made, if need
// be, by giving back the batch's last files, which are opened again for the next batch: near its
// open-file limit, a host decodes its pictures a few at a time rather than failing to start a worker.
// The files that the workers there is room for cannot take, `per_request` each, are given back too.
std::size_t LeaveRoomForWorkers(OpenPictures& batch, std::size_t& next, std::size_t wanted, std::size_t per_request)
{
    std::vector<int> room;
    while (room.size() < wanted * WORKER_START_FILES) {
        const int fd = ::fcntl(batch.fds.front(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (fd >= 0) {
            room.push_back(fd);
            continue;
        }
        if (!OutOfDescriptors(errno) || room.size() >= WORKER_START_FILES || batch.fds.size() == 1) break;
        next = batch.indices.back();
        batch.GiveBackLast();
    }
    for (int fd : room) ::close(fd);
    const std::size_t workers = std::max<std::size_t>(1, room.size() / WORKER_START_FILES);
    while (batch.fds.size() > workers * per_request) {
        next = batch.indices.back();
        batch.GiveBackLast();
    }
    return workers;
}

std::size_t Processors()
{
    cpu_set_t processors;
    return ::sched_getaffinity(0, sizeof processors, &processors) == 0
               ? static_cast<std::size_t>(std::max(1, CPU_COUNT(&processors)))
               : 1;
}

// What the pictures of a batch take together, shared by the workers that decode them at once: a picture
// is kept only while the pictures kept so far leave room for it, so that this process never holds more
// than the budget, however the workers' answers interleave.
class SharedBudget {
public:
    explicit SharedBudget(std::uint64_t budget) : left_(budget) {}

    bool Take(std::uint64_t weight)
    {
        if (weight > left_) return false;
        left_ -= weight;
        return true;
    }

private:
    std::uint64_t left_;
};

// One worker's part of a batch, and the reading of its answers.
struct Share {
    // Positions in the batch.
    std::vector<std::size_t> pictures;
    // The budget the share's worker was given.
    std::uint64_t budget = 0;
    // The worker handed the share from `first` on, and what it answered so far.
    std::unique_ptr<WorkerProcess> worker;
    std::string not_started;
    std::unique_ptr<PipeSource> answers;
    std::size_t first = 0;
    std::size_t next = 0;
    std::uint64_t budget_left = 0;
    std::chrono::steady_clock::time_point deadline;
    bool errors_open = false;
    // The worker's log entries, passed on once the batch is done.
    FrameLog log{ReaderName(WorkerTask::DecodePictures), "zolt::worker::DecodePicturesInWorker"};
};

std::uint64_t Weight(std::uint64_t width, std::uint64_t height) { return width * height * 4; }

WorkerRequest PictureRequest(const OpenPictures& batch, const std::vector<std::size_t>& pictures, std::size_t first,
                             const std::vector<std::string>& paths, std::uint64_t budget)
{
    PictureBatch text;
    text.budget = budget;
    WorkerRequest request;
    request.kind = WorkerRequest::Kind::DecodePictures;
    for (std::size_t i = first; i < pictures.size(); ++i) {
        text.names.push_back(paths[batch.indices[pictures[i]]]);
        text.sizes.push_back(batch.lengths[pictures[i]]);
        request.files.push_back(batch.fds[pictures[i]]);
    }
    request.text = text.ToText();
    return request;
}

// Takes the rest of one picture's answer after its answer frame; false, with the problem, when it is none.
bool TakePictureAnswer(PipeSource& source, const Frame& frame, PictureOutcome& outcome, std::string& problem)
{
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
    if (!wire::TakeFixed(source, size) ||
        size > PictureRecordSize(pictures::MAX_SIDE, pictures::MAX_SIDE, 4)) {
        problem = "the picture reader's answer holds a picture of a wrong length";
        return false;
    }
    BoundedSource picture(source, size);
    problem = ReadPictureRecord(picture, outcome.picture);
    return problem.empty();
}

// What the share's reading needs of the batch.
struct BatchReading {
    const std::string& program;
    const WorkerLimits& limits;
    const OpenPictures& batch;
    const std::vector<std::string>& paths;
    SharedBudget& shared;
    std::vector<PictureOutcome>& outcomes;
    std::vector<char>& dropped;
};

// Starts reading the answers of the share's worker; from a picture a worker failed at on, the rest of the
// share goes to a fresh worker first. Pictures no worker could be started for fail with the reason.
void StartReading(Share& share, const BatchReading& reading)
{
    if (share.worker == nullptr && share.next > 0) {
        const WorkerRequest rest = PictureRequest(reading.batch, share.pictures, share.next, reading.paths, share.budget);
        share.worker = HandToNewWorker(reading.program, reading.limits, rest, share.not_started);
    }
    if (share.worker == nullptr) {
        for (std::size_t i = share.next; i < share.pictures.size(); ++i) {
            reading.outcomes[reading.batch.indices[share.pictures[i]]].reason = "cannot be decoded: the picture reader " +
                                                                                reading.program +
                                                                                " cannot be started: " + share.not_started;
        }
        share.next = share.pictures.size();
        return;
    }
    share.first = share.next;
    share.budget_left = share.budget;
    share.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(reading.limits.seconds);
    share.errors_open = true;
    share.answers = std::make_unique<PipeSource>(share.worker->Output(), share.deadline, reading.limits.memory_bytes,
                                                 WatchedWriter(*share.worker));
}

// Ends the reading of the share's worker, which is ended.
void EndReading(Share& share)
{
    share.answers.reset();
    share.worker.reset();
}

// Takes the next frame of the share's worker: a log entry is kept for later, progress is dropped, and an
// answer is taken for the share's next picture. A picture the worker failed at gets the failure as its
// reason, and the rest of the share goes to a fresh worker. A picture the shared budget has no room for is
// dropped, its sides kept, to be weighed again in order. The worker writes a frame whole, so that reading
// one waits for no decoding.
void TakeNextFrame(Share& share, const BatchReading& reading)
{
    WorkerProcess& worker = *share.worker;
    PipeSource& answers = *share.answers;
    Frame frame;
    std::string problem;
    bool taken = ReadFrame(answers, frame, problem);
    if (taken && frame.kind == FrameKind::Log) {
        share.log.Keep(std::move(frame));
        return;
    }
    if (taken && frame.kind == FrameKind::Progress) return;
    const std::size_t index = reading.batch.indices[share.pictures[share.next]];
    PictureOutcome& outcome = reading.outcomes[index];
    if (taken) taken = TakePictureAnswer(answers, frame, outcome, problem);
    const std::uint64_t weight =
        outcome.picture != nullptr ? Weight(outcome.picture->GetWidth(), outcome.picture->GetHeight()) : 0;
    ++share.next;
    // The budget bounds what this process holds, whatever the worker does.
    if (taken && weight > share.budget_left) problem = "the picture reader's answer holds a picture past the budget";
    if (!taken || weight > share.budget_left) {
        outcome = PictureOutcome();
        outcome.reason = "cannot be decoded: " + DescribeFailedAnswer(worker, answers, problem, reading.limits,
                                                                      WorkerTask::DecodePictures);
        EndReading(share);
        if (share.next < share.pictures.size()) StartReading(share, reading);
        return;
    }
    share.budget_left -= weight;
    if (weight > 0 && !reading.shared.Take(weight)) {
        outcome.width = static_cast<std::uint32_t>(outcome.picture->GetWidth());
        outcome.height = static_cast<std::uint32_t>(outcome.picture->GetHeight());
        outcome.picture.reset();
        reading.dropped[index] = 1;
    }
    if (share.next < share.pictures.size()) return;
    // Each picture was read and checked whole on its own: one the worker sends more after is kept.
    if (!EndAfterAnswer(worker, answers, reading.limits, WorkerTask::DecodePictures,
                        "for " + std::to_string(share.pictures.size() - share.first) + " pictures",
                        "zolt::worker::DecodePicturesInWorker")) {
        ulog::Warn("The picture reader sent bytes after its last answer; they were dropped.",
                   "zolt::worker::DecodePicturesInWorker");
    }
    EndReading(share);
}

// How often workers that sent nothing are looked at: whether one was stopped.
constexpr int LOOK_EVERY_MS = 100;

// Waits until a worker being read has something for this process, passing on what the workers write to
// their error output meanwhile; the shares whose next answer is to be taken now are marked `due`: those
// with answer bytes, with a worker that ended or was stopped, or past their time.
void WaitForAnswers(std::vector<Share>& shares, std::vector<char>& due)
{
    std::vector<pollfd> watched;
    auto earliest = std::chrono::steady_clock::time_point::max();
    for (const Share& share : shares) {
        const bool reading = share.answers != nullptr;
        watched.push_back({reading ? share.worker->Output() : -1, POLLIN, 0});
        watched.push_back({reading && share.errors_open ? share.worker->Errors() : -1, POLLIN, 0});
        watched.push_back({reading ? share.worker->ProcessFd() : -1, POLLIN, 0});
        if (reading) {
            earliest = std::min(earliest, share.deadline);
            share.answers->Waiting();
        }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(earliest - std::chrono::steady_clock::now()).count();
    const int ready = zolt::system_calls::RetryOnInterrupt([&] {
        return ::poll(watched.data(), watched.size(),
                      static_cast<int>(std::clamp<long long>(left + 1, 0, LOOK_EVERY_MS)));
    });
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < shares.size(); ++i) {
        Share& share = shares[i];
        if (share.answers == nullptr) continue;
        if (watched[3 * i + 1].revents != 0) share.errors_open = share.worker->ForwardErrors();
        due[i] = watched[3 * i].revents != 0 || watched[3 * i + 2].revents != 0 || now >= share.deadline ||
                 (ready <= 0 && share.worker->StoppedBy() != 0);
    }
}

// Decodes the shares at once, each in its worker, reading their answers as they come on this thread, and
// passes on what their workers logged, share by share.
void DecodeShares(const std::string& program, const WorkerLimits& limits, const OpenPictures& batch,
                  std::vector<Share>& shares, const std::vector<std::string>& paths, SharedBudget& shared,
                  std::vector<PictureOutcome>& outcomes, std::vector<char>& dropped)
{
    const BatchReading reading{program, limits, batch, paths, shared, outcomes, dropped};
    for (Share& share : shares) StartReading(share, reading);
    std::vector<char> due(shares.size(), 0);
    while (true) {
        bool reading_any = false;
        bool took = false;
        for (std::size_t i = 0; i < shares.size(); ++i) {
            Share& share = shares[i];
            if (share.answers == nullptr) continue;
            reading_any = true;
            // Frames read ahead into the source are taken before any waiting; past its time, a worker's
            // frames are taken only as far as they were read, and then its reading ends.
            if (due[i] != 0 || std::chrono::steady_clock::now() >= share.deadline || share.answers->HasMore()) {
                due[i] = 0;
                TakeNextFrame(share, reading);
                took = true;
            }
        }
        if (!reading_any) break;
        if (!took) WaitForAnswers(shares, due);
    }
    for (Share& share : shares) share.log.Flush();
}

// Weighs the batch's pictures in its order against the budget, as decoding them one after the other
// would: a picture decoded past what the ones before it left is dropped, and one refused or dropped for
// the budget that fits what is left is decoded again, in the shares returned: runs of neighbours of at
// most `per_request` pictures, each with the budget its own pictures weigh.
std::vector<Share> WeighInOrder(const OpenPictures& batch, std::size_t per_request, std::uint64_t& budget_left,
                                std::vector<PictureOutcome>& outcomes, const std::vector<char>& dropped)
{
    std::vector<Share> again;
    for (std::size_t position = 0; position < batch.fds.size(); ++position) {
        const std::size_t index = batch.indices[position];
        PictureOutcome& outcome = outcomes[index];
        const bool held = outcome.picture != nullptr;
        if (!held && !outcome.past_budget && dropped[index] == 0) continue;
        const std::uint64_t weight = held ? Weight(outcome.picture->GetWidth(), outcome.picture->GetHeight())
                                          : Weight(outcome.width, outcome.height);
        if (weight > budget_left) {
            outcome.width = static_cast<std::uint32_t>(held ? outcome.picture->GetWidth() : outcome.width);
            outcome.height = static_cast<std::uint32_t>(held ? outcome.picture->GetHeight() : outcome.height);
            outcome.picture.reset();
            outcome.past_budget = true;
            continue;
        }
        budget_left -= weight;
        if (held) continue;
        outcome = PictureOutcome();
        if (again.empty() || again.back().pictures.size() >= per_request) again.emplace_back();
        again.back().pictures.push_back(position);
        again.back().budget += weight;
    }
    return again;
}

// Decodes the opened batch, sharing it among the workers it is worth and there is room for, each taking
// at most `per_request` pictures.
void DecodeOpenBatch(const std::string& program, const WorkerLimits& limits, const OpenPictures& batch,
                     std::size_t workers, std::size_t per_request, const std::vector<std::string>& paths,
                     std::uint64_t& budget_left, std::vector<PictureOutcome>& outcomes)
{
    std::vector<char> dropped(outcomes.size(), 0);
    std::vector<Share> shares;
    for (std::vector<std::size_t>& pictures : SharePictures(batch.sizes, workers, per_request)) {
        shares.emplace_back();
        shares.back().pictures = std::move(pictures);
        // Each worker may take the whole budget: what the others took is weighed here.
        shares.back().budget = budget_left;
    }
    // The first share takes a worker started ahead of this call; the others are started now.
    bool took_next_calls_worker = false;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        Share& share = shares[i];
        const WorkerRequest request = PictureRequest(batch, share.pictures, 0, paths, share.budget);
        if (i == 0) share.worker = SparePictureWorker().Take(program, limits);
        if (share.worker != nullptr && share.worker->Hand(request)) continue;
        took_next_calls_worker = i == 0;
        share.worker = i == 0 ? HandToWorker(program, limits, request, share.not_started)
                              : HandToNewWorker(program, limits, request, share.not_started);
    }
    // The picture worker of the next call, or of the next batch, starts while these decode; and the worker
    // of the next call of any kind, when this one took it.
    SparePictureWorker().Start(program, limits);
    if (took_next_calls_worker) StartSpareWorker(program, limits);
    SharedBudget shared(budget_left);
    DecodeShares(program, limits, batch, shares, paths, shared, outcomes, dropped);
    if (shares.size() == 1) {
        // One worker weighed them all in order itself.
        for (std::size_t index : batch.indices) {
            if (outcomes[index].picture != nullptr) {
                budget_left -= Weight(outcomes[index].picture->GetWidth(), outcomes[index].picture->GetHeight());
            }
        }
        return;
    }
    std::vector<Share> again = WeighInOrder(batch, per_request, budget_left, outcomes, dropped);
    if (again.empty()) return;
    std::fill(dropped.begin(), dropped.end(), 0);
    // Each share's budget is what its pictures weighed, which together the order left room for.
    std::uint64_t weighed = 0;
    for (Share& share : again) {
        share.worker = HandToNewWorker(program, limits, PictureRequest(batch, share.pictures, 0, paths, share.budget),
                                       share.not_started);
        weighed += share.budget;
    }
    SharedBudget exact(weighed);
    DecodeShares(program, limits, batch, again, paths, exact, outcomes, dropped);
}

}  // namespace

std::vector<PictureOutcome> DecodePicturesInWorker(const std::vector<std::string>& paths, std::uint64_t budget,
                                                   const PictureOpener& open)
{
    std::vector<PictureOutcome> outcomes(paths.size());
    const WorkerSetup setup = CurrentWorkerSetup();
    const WorkerLimits limits = WithinHardLimits(setup.limits);
    const std::string& program = setup.program;
    // One worker's request carries at most `per_request` pictures; a batch is shared among several.
    const std::size_t per_request = PicturesPerRequest(limits.open_files);
    const std::size_t batch_size = MOST_PICTURE_WORKERS * per_request;
    std::uint64_t budget_left = budget;
    for (std::size_t next = 0; next < paths.size();) {
        OpenPictures batch;
        for (; next < paths.size() && batch.fds.size() < batch_size; ++next) {
            pictures::PictureFileLook look;
            int error = 0;
            const int fd = OpenPictureFile(paths, next, open, outcomes[next], look, error);
            // Out of descriptors: the batch is what is open, and the rest are opened after it.
            if (OutOfDescriptors(error) && !batch.fds.empty()) {
                outcomes[next] = PictureOutcome();
                break;
            }
            if (fd < 0) continue;
            batch.fds.push_back(fd);
            batch.indices.push_back(next);
            // Weighed by the bytes it holds on disk: the holes of a sparse file cost its worker nothing, as a
            // worker judges a file by its first bytes before it reads the rest.
            batch.sizes.push_back(look.stored);
            batch.lengths.push_back(look.size);
        }
        if (batch.fds.empty()) continue;
        const std::size_t workers = LeaveRoomForWorkers(
            batch, next, std::max(WorkersWorth(batch.sizes, Processors()), WorkersNeeded(batch.fds.size(), per_request)),
            per_request);
        if (program.empty()) {
            for (std::size_t index : batch.indices) {
                outcomes[index].reason = "cannot be decoded: the picture reader cannot be started: it is not found";
            }
            continue;
        }
        DecodeOpenBatch(program, limits, batch, workers, per_request, paths, budget_left, outcomes);
    }
    return outcomes;
}

}  // namespace zolt::worker
