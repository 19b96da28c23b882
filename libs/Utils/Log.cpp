#include "Utils/Log.h"

#include <iostream>
#include <stdexcept>

#include <pthread.h>

#include "Utils/internal/ProgressLock.h"

namespace ulog {

namespace {

constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";

// The log's state is made as the library loads and never destroyed: a thread may log while another calls
// exit(), which runs the destructors of statics, and a child forked while a thread made a function-local
// static would wait for ever on it.
union LastingHandler {
    LastingHandler() : pointer() {}
    ~LastingHandler() {}
    std::shared_ptr<LogHandler> pointer;
};
LastingHandler installed_handler;
std::mutex dispatch_lock;
// One queue lock for every pool, so that the fork handlers can take it: a child forked while a thread
// drains a pool would otherwise wait for ever at its first line.
std::mutex pool_queue_lock;

std::shared_ptr<LogHandler>& InstalledHandler() { return installed_handler.pointer; }

std::mutex& DispatchLock() { return dispatch_lock; }

std::mutex& PoolQueueLock() { return pool_queue_lock; }

// Takes the log's locks around a fork, so that a child forked while another thread logs or reports
// progress finds none of them held and nothing half written: the progress subscribers' lock first (a
// subscriber may log while it holds it), then the dispatch lock, then the pools' queue lock (a pool is
// filled under the dispatch lock).
void LockForFork() {
    uprogress::internal::SubscriberLock().lock();
    DispatchLock().lock();
    PoolQueueLock().lock();
}

void UnlockAfterFork() {
    PoolQueueLock().unlock();
    DispatchLock().unlock();
    uprogress::internal::SubscriberLock().unlock();
}

[[maybe_unused]] const bool FORK_HANDLERS_SET = ::pthread_atfork(&LockForFork, &UnlockAfterFork, &UnlockAfterFork) == 0;

}  // namespace

void Debug(const std::string& message, const std::string& caller) { Dispatch(utils::LogEntry::Debug, DEFAULT_CATEGORY, message, caller); }
void Info(const std::string& message, const std::string& caller) { Dispatch(utils::LogEntry::Info, DEFAULT_CATEGORY, message, caller); }
void Warn(const std::string& message, const std::string& caller) { Dispatch(utils::LogEntry::Warning, DEFAULT_CATEGORY, message, caller); }
void Fail(const std::string& message, const std::string& caller) { Dispatch(utils::LogEntry::Error, DEFAULT_CATEGORY, message, caller); }
void Crash(const std::string& message, const std::string& caller) { Dispatch(utils::LogEntry::Critical, DEFAULT_CATEGORY, message, caller); }

void DebugC(Category category, const std::string& message, const std::string& caller) { Dispatch(utils::LogEntry::Debug, std::move(category), message, caller); }
void InfoC(Category category, const std::string& message, const std::string& caller) { Dispatch(utils::LogEntry::Info, std::move(category), message, caller); }
void WarnC(Category category, const std::string& message, const std::string& caller) { Dispatch(utils::LogEntry::Warning, std::move(category), message, caller); }
void FailC(Category category, const std::string& message, const std::string& caller) { Dispatch(utils::LogEntry::Error, std::move(category), message, caller); }
void CrashC(Category category, const std::string& message, const std::string& caller) { Dispatch(utils::LogEntry::Critical, std::move(category), message, caller); }

void Dispatch(Type type, Category category, const std::string& message, const std::string& caller) {
    std::lock_guard<std::mutex> guard(DispatchLock());
    if (const auto& handler = InstalledHandler()) {
        handler->AddMessage(type, std::move(category), message, caller);
    } else {
        WriteToConsole(type, std::move(category), message, caller);
    }
}

void WriteToConsole(Type type, Category category, const std::string& message, const std::string& caller) {
    const Entry entry(type, std::move(category), message, caller);
    std::ostream& stream = type < utils::LogEntry::Error ? std::cout : std::cerr;
    stream << entry.ToString(kTimeFormat) << std::endl;
}

// Taking the dispatch lock here lets a host swap handlers while other threads log.
void InstallHandler(const std::shared_ptr<LogHandler>& handler) {
    std::shared_ptr<LogHandler> previous;
    {
        std::lock_guard<std::mutex> guard(DispatchLock());
        previous = std::exchange(InstalledHandler(), handler);
    }
    // The previous handler is released outside the lock, so its destructor may log.
}

void ResetHandler() { InstallHandler(nullptr); }

FileLogHandler::FileLogHandler(const std::string& path, Type minimum)
    : minimum_(minimum), stream_(path, std::ios::out | std::ios::trunc) {
    if (!stream_.is_open()) {
        throw std::runtime_error("Can not open file \"" + path + "\" for logging.");
    }
}

void FileLogHandler::AddMessage(Type type, Category category, const std::string& message, const std::string& caller) {
    const Entry entry(type, std::move(category), message, caller);
    if (type < minimum_) return;
    stream_ << entry.ToString(kTimeFormat) << std::endl;
}

void PoolLogHandler::AddMessage(Type type, Category category, const std::string& message, const std::string& caller) {
    Entry entry(type, std::move(category), message, caller);
    std::lock_guard<std::mutex> guard(PoolQueueLock());
    queue_.push_back(std::move(entry));
}

void PoolLogHandler::ProcessEntries(std::function<void(const Entry&)> consumer) {
    for (;;) {
        const Entry* front = nullptr;
        {
            std::lock_guard<std::mutex> guard(PoolQueueLock());
            if (queue_.empty()) return;
            // Producers only append at the back, so the front stays valid without the lock.
            front = &queue_.front();
        }
        if (consumer) {
            consumer(*front);
        } else {
            // Under the dispatch lock, as every console line: a fork then never falls while this thread
            // holds the system's lock of the local time, which the child's next line would wait on.
            const std::lock_guard<std::mutex> guard(DispatchLock());
            WriteToConsole(front->GetType(), front->GetCategory(), front->GetMessage(), front->GetCaller());
        }
        std::lock_guard<std::mutex> guard(PoolQueueLock());
        queue_.pop_front();
    }
}

std::uint64_t PoolLogHandler::GetEntryCount() const {
    std::lock_guard<std::mutex> guard(PoolQueueLock());
    return queue_.size();
}

void IgnorantHandler::AddMessage(Type type, Category category, const std::string& message, const std::string& caller) {
    if (type > level_) WriteToConsole(type, std::move(category), message, caller);
}

}  // namespace ulog
