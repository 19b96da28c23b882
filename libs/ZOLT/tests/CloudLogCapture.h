#pragma once
// Records logged messages for the point cloud and scan tests, which assert on exact texts and callers.
// Used by the point cloud, scan, dynamic scan and wrapper tests.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Utils/Log.h"

namespace cloud_test {

struct Logged {
    ulog::Type type;
    std::string message;
    std::string caller;

    bool operator==(const Logged& other) const
    {
        return type == other.type && message == other.message && caller == other.caller;
    }
};

inline std::ostream& operator<<(std::ostream& stream, const Logged& logged)
{
    return stream << "{" << static_cast<int>(logged.type) << ", \"" << logged.message << "\", \"" << logged.caller
                  << "\"}";
}

class CloudLogHandler : public ulog::LogHandler {
public:
    void AddMessage(ulog::Type type, ulog::Category, const std::string& message, const std::string& caller) override
    {
        messages.push_back({type, message, caller});
    }
    std::vector<Logged> messages;
};

// Captures every message logged during one test.
class CloudLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handler_ = std::make_shared<CloudLogHandler>();
        ulog::InstallHandler(handler_);
    }
    void TearDown() override { ulog::ResetHandler(); }

    std::vector<Logged>& Logs() { return handler_->messages; }

private:
    std::shared_ptr<CloudLogHandler> handler_;
};

}  // namespace cloud_test
