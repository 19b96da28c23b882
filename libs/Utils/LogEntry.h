#pragma once
// One log message as a value (type, text, caller, time) and the text line it becomes.
// Handlers queue, copy and print entries; hosts read them from a pool handler.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Utils/Exceptions.h"
#include "Utils/StrongType.h"
#include "utils_export.h"

namespace utils {

class UTILS_EXPORT LogEntry {
public:
    // Stored as a 32-bit signed value; the order is the severity order.
    enum Type : std::int32_t { Debug = 0, Info = 1, Warning = 2, Error = 3, Critical = 4, Untyped = 5 };

    LogEntry(Type type, const std::string& message, const std::string& caller);
    // An untyped entry: no type prefix in its line and no caller.
    explicit LogEntry(const std::string& message);
    LogEntry(const LogEntry&) = default;
    LogEntry(LogEntry&&) = default;
    LogEntry& operator=(const LogEntry&) = default;
    LogEntry& operator=(LogEntry&&) = default;
    virtual ~LogEntry() = default;

    Type GetType() const { return type_; }
    const std::string& GetMessage() const { return message_; }
    const std::string& GetCaller() const { return caller_; }
    std::chrono::system_clock::time_point GetCreationTime() const { return creation_time_; }
    bool IsRead() const { return read_; }
    void Read() { read_ = true; }

    // The line without end of line; time_format is a strftime format applied to local time.
    virtual std::string ToString(const std::string& time_format) const;

    // Throw std_ext::UnhandledConditionError for a value outside 0 to 5.
    static std::string TypeToString(Type type);
    static std::wstring TypeToWstring(Type type);
    // Warning, error, critical.
    static std::vector<Type> GetWECTypes();
    // Info, warning, error, critical.
    static std::vector<Type> GetIWECTypes();

private:
    Type type_;
    std::string message_;
    std::string caller_;
    std::chrono::system_clock::time_point creation_time_;
    bool read_ = false;
};

}  // namespace utils

namespace ulog {

class Entry;
using Category = utils::StrongType<std::string, Entry>;

// A log entry with the category it was logged under.
class UTILS_EXPORT Entry : public utils::LogEntry {
public:
    Entry(Type type, Category category, const std::string& message, const std::string& caller);
    Entry(const Entry&) = default;
    Entry(Entry&&) = default;
    Entry& operator=(const Entry&) = default;
    Entry& operator=(Entry&&) = default;

    Category GetCategory() const { return category_; }
    // The base line, then " <category>" unless the category is "Default".
    std::string ToString(const std::string& time_format) const override;

private:
    Category category_;
};

// Each unit that includes this header holds its own copy.
static const Category DEFAULT_CATEGORY{"Default"};

}  // namespace ulog
