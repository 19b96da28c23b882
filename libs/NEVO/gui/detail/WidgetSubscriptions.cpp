#include "NEVO/gui/detail/WidgetSubscriptions.h"

namespace nevo::gui::detail {

// A widget destroyed first has already let go of its slots; disconnecting them again does nothing.
WidgetSubscriptions::~WidgetSubscriptions()
{
    for (CEGUI::Event::Connection& connection : connections_) {
        if (connection.isValid()) connection->disconnect();
    }
}

void WidgetSubscriptions::Add(const CEGUI::Event::Connection& connection)
{
    connections_.push_back(connection);
}

}  // namespace nevo::gui::detail
