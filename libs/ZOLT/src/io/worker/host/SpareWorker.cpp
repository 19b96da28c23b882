#include "ZOLT/src/io/worker/host/SpareWorker.h"

#include <atomic>

namespace zolt::worker {

std::unique_ptr<WorkerProcess> SpareWorker::Take(const std::string& program, const WorkerLimits& limits)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<WorkerProcess> worker = std::move(worker_);
    if (worker != nullptr && worker->Ours() && thread_ == ThisThread() && program_ == program &&
        limits_ == limits && worker->HasCallersCredentials()) {
        return worker;
    }
    return nullptr;
}

void SpareWorker::Start(const std::string& program, const WorkerLimits& limits)
{
    auto worker = std::make_unique<WorkerProcess>();
    if (!worker->Start(program, limits).empty()) return;
    Keep(std::move(worker), program, limits);
}

void SpareWorker::Keep(std::unique_ptr<WorkerProcess> worker, const std::string& program, const WorkerLimits& limits)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    worker_ = std::move(worker);
    program_ = program;
    limits_ = limits;
    thread_ = ThisThread();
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
