#pragma once
// The logging functions every library reports through, the process-wide dispatch and the handlers a
// host installs to send lines to a file, to a queue it drains, or to a filtered console.

#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Utils/LogEntry.h"
#include "utils_export.h"

namespace ulog {

using Type = utils::LogEntry::Type;

UTILS_EXPORT void Debug(const std::string& message, const std::string& caller);
UTILS_EXPORT void Info(const std::string& message, const std::string& caller);
UTILS_EXPORT void Warn(const std::string& message, const std::string& caller);
UTILS_EXPORT void Fail(const std::string& message, const std::string& caller);
// Writes a critical line and returns; nothing is aborted.
UTILS_EXPORT void Crash(const std::string& message, const std::string& caller);

UTILS_EXPORT void DebugC(Category category, const std::string& message, const std::string& caller);
UTILS_EXPORT void InfoC(Category category, const std::string& message, const std::string& caller);
UTILS_EXPORT void WarnC(Category category, const std::string& message, const std::string& caller);
UTILS_EXPORT void FailC(Category category, const std::string& message, const std::string& caller);
UTILS_EXPORT void CrashC(Category category, const std::string& message, const std::string& caller);

// Hands one message to the installed handler, or to the console; one message at a time process-wide.
UTILS_EXPORT void Dispatch(Type type, Category category, const std::string& message, const std::string& caller);
// Debug to warning go to standard output, error and critical to standard error, each line flushed.
UTILS_EXPORT void WriteToConsole(Type type, Category category, const std::string& message,
                                 const std::string& caller);

class UTILS_EXPORT LogHandler {
public:
    virtual ~LogHandler() = default;
    // Called under the dispatch lock: must not log itself.
    virtual void AddMessage(Type type, Category category, const std::string& message,
                            const std::string& caller) = 0;
};

// Install before other threads log; an empty pointer restores the console.
UTILS_EXPORT void InstallHandler(const std::shared_ptr<LogHandler>& handler);
UTILS_EXPORT void ResetHandler();

// Writes lines at or above a minimum type to a file, emptied when opened.
class UTILS_EXPORT FileLogHandler : public LogHandler {
public:
    // Throws std::runtime_error when the file cannot be opened.
    FileLogHandler(const std::string& path, Type minimum);
    FileLogHandler(FileLogHandler&&) = default;
    FileLogHandler& operator=(FileLogHandler&&) = default;
    FileLogHandler(const FileLogHandler&) = delete;
    FileLogHandler& operator=(const FileLogHandler&) = delete;

    void AddMessage(Type type, Category category, const std::string& message, const std::string& caller) override;

private:
    Type minimum_;
    std::ofstream stream_;
};

// Queues entries for a consumer thread that drains them with ProcessEntries.
class UTILS_EXPORT PoolLogHandler : public LogHandler {
public:
    PoolLogHandler() = default;
    PoolLogHandler(const PoolLogHandler&) = delete;
    PoolLogHandler& operator=(const PoolLogHandler&) = delete;

    void AddMessage(Type type, Category category, const std::string& message, const std::string& caller) override;
    // Drains the queue, oldest first, into the function (or the console when it is empty); returns when
    // the queue is found empty. One consumer at a time.
    void ProcessEntries(std::function<void(const Entry&)> consumer);
    std::uint64_t GetEntryCount() const;

private:
    std::deque<Entry> queue_;
};

// Passes to the console only types strictly above its level (default: info, so warnings and worse).
class UTILS_EXPORT IgnorantHandler : public LogHandler {
public:
    IgnorantHandler() = default;
    explicit IgnorantHandler(Type level) : level_(level) {}

    void AddMessage(Type type, Category category, const std::string& message, const std::string& caller) override;

private:
    Type level_ = utils::LogEntry::Info;
};

}  // namespace ulog
