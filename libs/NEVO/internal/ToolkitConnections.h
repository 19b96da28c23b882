#pragma once
// The toolkit event subscriptions of a framework object. Its public header names this type only, so it
// needs no toolkit header; the source that subscribes includes this one.

#include <utility>
#include <vector>

#include <CEGUI/Event.h>

namespace nevo::internal {

class ToolkitConnections {
public:
    ToolkitConnections() = default;
    ToolkitConnections(const ToolkitConnections&) = delete;
    ToolkitConnections& operator=(const ToolkitConnections&) = delete;
    ~ToolkitConnections() { DisconnectAll(); }

    void Add(CEGUI::Event::Connection connection) { connections_.push_back(std::move(connection)); }

    // No event reaches the owner any more; its windows may outlive it for a moment.
    void DisconnectAll() {
        for (CEGUI::Event::Connection& connection : connections_) {
            connection->disconnect();
        }
        connections_.clear();
    }

private:
    std::vector<CEGUI::Event::Connection> connections_;
};

}  // namespace nevo::internal
