/*
 * Keeps one started worker process per object between calls and passes it in and out under the
 * object's mutex. A call begins with Take, which also records which thread asked and whether it
 * got the spare. Start and Replace read that record later to decide whether StartAndKeep launches
 * the next worker, so without a Take on the same thread before them they do nothing. Objects enter
 * themselves in a table that the fork handlers walk, locking before a fork and unlocking on both
 * sides after it.
 */
#include "ZOLT/src/io/worker/host/SpareWorker.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "ZOLT/src/io/internal/ForkAndExit.h"

namespace zolt::worker {

namespace {

// The spares of this process, for the fork handlers: a fixed table, set up before any code runs, so that a
// fork meets no lock of its own here. The host side has two spares (a model's and the pictures').
std::array<std::atomic<SpareWorker*>, 4> spares{};

}  // namespace

const bool SpareWorker::HANDLERS_SET =
    io::OnFork({&SpareWorker::LockAllForFork, &SpareWorker::UnlockAllInParent, &SpareWorker::ForgetAllInChild});

SpareWorker::SpareWorker()
{
    for (std::atomic<SpareWorker*>& slot : spares) {
        // Set anew for each slot, because a failed exchange overwrites it with the pointer found
        // there.
        SpareWorker* none = nullptr;
        if (slot.compare_exchange_strong(none, this)) return;
    }
}

SpareWorker::~SpareWorker()
{
    for (std::atomic<SpareWorker*>& slot : spares) {
        SpareWorker* self = this;
        slot.compare_exchange_strong(self, nullptr);
    }
}

void SpareWorker::LockAllForFork()
{
    for (std::atomic<SpareWorker*>& slot : spares) {
        if (SpareWorker* spare = slot.load()) spare->mutex_.lock();
    }
}

void SpareWorker::UnlockAllInParent()
{
    // Unlocks in the reverse of the order the locks were taken.
    for (auto slot = spares.rbegin(); slot != spares.rend(); ++slot) {
        if (SpareWorker* spare = slot->load()) spare->mutex_.unlock();
    }
}

void SpareWorker::ForgetAllInChild()
{
    for (auto slot = spares.rbegin(); slot != spares.rend(); ++slot) {
        SpareWorker* spare = slot->load();
        if (spare == nullptr) continue;
        // The parent's worker: its descriptors are closed here, the process left to the parent.
        spare->worker_.reset();
        // Thread numbers start at 1, so 0 matches no thread.
        spare->thread_ = 0;
        spare->caller_ = 0;
        spare->calls_ = 0;
        spare->taken_ = false;
        spare->mutex_.unlock();
    }
}

std::unique_ptr<WorkerProcess> SpareWorker::Take(const std::string& program, const WorkerLimits& limits)
{
    // Declared outside the locked block, so that a worker that does not fit is ended on return,
    // after the mutex is released.
    std::unique_ptr<WorkerProcess> worker;
    bool fits = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        worker = std::move(worker_);
        fits = worker != nullptr && worker->Ours() && thread_ == ThisThread() && program_ == program &&
               limits_ == limits && worker->HasCallersCredentials();
        // Thread A asking twice brings the count to 2, enough for Start; if B asks next it falls
        // to 0 and becomes 1, and A too begins again at 1.
        if (caller_ != ThisThread()) calls_ = 0;
        caller_ = ThisThread();
        calls_ = std::min(calls_ + 1, 2u);
        taken_ = fits;
    }
    if (fits) return worker;
    return nullptr;
}

void SpareWorker::Start(const std::string& program, const WorkerLimits& limits)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (caller_ != ThisThread() || calls_ < 2) return;
    }
    StartAndKeep(program, limits);
}

void SpareWorker::Replace(const std::string& program, const WorkerLimits& limits)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (caller_ != ThisThread() || !taken_) return;
        // Cleared before starting, so a second Replace after the same Take starts nothing.
        taken_ = false;
    }
    StartAndKeep(program, limits);
}

void SpareWorker::StartAndKeep(const std::string& program, const WorkerLimits& limits)
{
    auto worker = std::make_unique<WorkerProcess>();
    // An empty string means success; on failure the spare already held stays in place.
    if (!worker->Start(program, limits).empty()) return;
    Keep(std::move(worker), program, limits);
}

void SpareWorker::Keep(std::unique_ptr<WorkerProcess> worker, const std::string& program, const WorkerLimits& limits)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The swap leaves the old worker in the parameter, which outlives the lock.
        worker_.swap(worker);
        program_ = program;
        limits_ = limits;
        thread_ = ThisThread();
    }
    // The one replaced, if any, ends here.
}

bool SpareWorker::Stop()
{
    std::unique_ptr<WorkerProcess> worker;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        worker = std::move(worker_);
    }
    return worker != nullptr;
}

std::uint64_t SpareWorker::ThisThread()
{
    static std::atomic<std::uint64_t> next{1};
    thread_local const std::uint64_t token = next++;
    return token;
}

}  // namespace zolt::worker
