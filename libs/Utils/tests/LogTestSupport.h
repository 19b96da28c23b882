#pragma once
// A handler that records every message, for tests that check what was logged.

#include <memory>
#include <string>
#include <vector>

#include "Utils/Log.h"

namespace utils::testing {

struct LoggedMessage {
    ulog::Type type;
    std::string category;
    std::string message;
    std::string caller;
};

class CapturingHandler : public ulog::LogHandler {
public:
    void AddMessage(ulog::Type type, ulog::Category category, const std::string& message,
                    const std::string& caller) override {
        messages.push_back({type, category.Get(), message, caller});
    }
    std::vector<LoggedMessage> messages;
};

// Installs a capturing handler for the scope of a test.
class ScopedLogCapture {
public:
    ScopedLogCapture() : handler_(std::make_shared<CapturingHandler>()) { ulog::InstallHandler(handler_); }
    ~ScopedLogCapture() { ulog::ResetHandler(); }
    const std::vector<LoggedMessage>& Messages() const { return handler_->messages; }

private:
    std::shared_ptr<CapturingHandler> handler_;
};

}  // namespace utils::testing
