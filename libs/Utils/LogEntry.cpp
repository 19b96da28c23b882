/*
 * Builds log entries and renders them as text. The constructor stamps the time, so an entry
 * printed later from a queue still shows when it was made. The derived entry appends to the base
 * line, so a change of the base layout reaches both.
 */
#include "Utils/LogEntry.h"

#include <ctime>
#include <iomanip>
#include <sstream>

namespace utils {
namespace {

std::string FormatLocalTime(std::chrono::system_clock::time_point time, const std::string& format) {
    // The standard lets to_time_t round or truncate; the cast drops the fraction first, so 12.9 s
    // gives 12.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::seconds>(time));
    std::tm calendar{};
    localtime_r(&seconds, &calendar);
    char buffer[80];
    // strftime returns 0 when the text would not fit: the time text is then empty.
    const std::size_t length = std::strftime(buffer, sizeof(buffer), format.c_str(), &calendar);
    return std::string(buffer, length);
}

}  // namespace

LogEntry::LogEntry(Type type, const std::string& message, const std::string& caller)
    : type_(type), message_(message), caller_(caller), creation_time_(std::chrono::system_clock::now()) {}

LogEntry::LogEntry(const std::string& message) : LogEntry(Untyped, message, std::string()) {}

std::string LogEntry::ToString(const std::string& time_format) const {
    std::ostringstream line;
    if (type_ != Untyped) {
        // setw pads only the next insertion, so the prefix is joined into one string: "[Info] "
        // has 7 characters and gets 5 spaces.
        line << std::left << std::setw(12) << ("[" + TypeToString(type_) + "] ");
    }
    line << "(" << FormatLocalTime(creation_time_, time_format) << ") ";
    if (!caller_.empty()) {
        // Callers of up to 33 characters keep the messages aligned; a longer one is not cut and
        // shifts its message right.
        line << std::left << std::setw(36) << (" [" + caller_ + "]");
    }
    line << ": " << message_;
    return line.str();
}

std::string LogEntry::TypeToString(Type type) {
    switch (type) {
        case Debug: return "Debug";
        case Info: return "Info";
        case Warning: return "Warning";
        case Error: return "Error";
        case Critical: return "Critical";
        case Untyped: return "";
    }
    throw std_ext::UnhandledConditionError();
}

std::wstring LogEntry::TypeToWstring(Type type) {
    const std::string narrow = TypeToString(type);
    // Widening char by char is enough because the type names are plain ASCII.
    return std::wstring(narrow.begin(), narrow.end());
}

std::vector<LogEntry::Type> LogEntry::GetWECTypes() { return {Warning, Error, Critical}; }

std::vector<LogEntry::Type> LogEntry::GetIWECTypes() { return {Info, Warning, Error, Critical}; }

}  // namespace utils

namespace ulog {

Entry::Entry(Type type, Category category, const std::string& message, const std::string& caller)
    : utils::LogEntry(type, message, caller), category_(std::move(category)) {}

std::string Entry::ToString(const std::string& time_format) const {
    std::string line = utils::LogEntry::ToString(time_format);
    // Compares the text, so it does not matter which unit's copy of the default was used.
    if (category_.Get() != DEFAULT_CATEGORY.Get()) {
        line += " <" + category_.Get() + ">";
    }
    return line;
}

}  // namespace ulog
