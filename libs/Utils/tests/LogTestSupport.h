#pragma once
// A handler that records every message, for tests of every library that check what was logged: scoped
// to a block (ScopedLogCapture) or to each test of a fixture (LogCaptureTest).

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Utils/Log.h"

namespace utils::testing {

// Written as {type, message, caller} for a message of the default category.
struct LoggedMessage {
    ulog::Type type;
    std::string message;
    std::string caller;
    std::string category = "Default";

    bool operator==(const LoggedMessage& other) const {
        return type == other.type && message == other.message && caller == other.caller &&
               category == other.category;
    }
};

inline std::ostream& operator<<(std::ostream& stream, const LoggedMessage& logged) {
    return stream << "{" << static_cast<int>(logged.type) << ", \"" << logged.message << "\", \"" << logged.caller
                  << "\", <" << logged.category << ">}";
}

class CapturingHandler : public ulog::LogHandler {
public:
    void AddMessage(ulog::Type type, ulog::Category category, const std::string& message,
                    const std::string& caller) override {
        messages.push_back({type, message, caller, category.Get()});
    }
    std::vector<LoggedMessage> messages;
};

// Installs a capturing handler for the scope of a test.
class ScopedLogCapture {
public:
    ScopedLogCapture() : handler_(std::make_shared<CapturingHandler>()) { ulog::InstallHandler(handler_); }
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    ~ScopedLogCapture() { ulog::ResetHandler(); }
    std::vector<LoggedMessage>& Messages() { return handler_->messages; }
    const std::vector<LoggedMessage>& Messages() const { return handler_->messages; }

private:
    std::shared_ptr<CapturingHandler> handler_;
};

// Captures every message logged during each test of the fixture; tests may clear what they have seen.
class LogCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { capture_.emplace(); }
    void TearDown() override { capture_.reset(); }
    std::vector<LoggedMessage>& Logs() { return capture_->Messages(); }

private:
    std::optional<ScopedLogCapture> capture_;
};

}  // namespace utils::testing
