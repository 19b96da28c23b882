#include "Utils/Log.h"

#include <iostream>
#include <stdexcept>

namespace ulog {
namespace {

constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";

std::shared_ptr<LogHandler>& InstalledHandler() {
    static std::shared_ptr<LogHandler> handler;
    return handler;
}

std::mutex& DispatchLock() {
    static std::mutex lock;
    return lock;
}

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
    std::lock_guard<std::mutex> guard(queue_lock_);
    queue_.push_back(std::move(entry));
}

void PoolLogHandler::ProcessEntries(std::function<void(const Entry&)> consumer) {
    for (;;) {
        const Entry* front = nullptr;
        {
            std::lock_guard<std::mutex> guard(queue_lock_);
            if (queue_.empty()) return;
            // Producers only append at the back, so the front stays valid without the lock.
            front = &queue_.front();
        }
        if (consumer) {
            consumer(*front);
        } else {
            WriteToConsole(front->GetType(), front->GetCategory(), front->GetMessage(), front->GetCaller());
        }
        std::lock_guard<std::mutex> guard(queue_lock_);
        queue_.pop_front();
    }
}

std::uint64_t PoolLogHandler::GetEntryCount() const {
    std::lock_guard<std::mutex> guard(queue_lock_);
    return queue_.size();
}

void IgnorantHandler::AddMessage(Type type, Category category, const std::string& message, const std::string& caller) {
    if (type > level_) WriteToConsole(type, std::move(category), message, caller);
}

}  // namespace ulog
