#pragma once
// The event subscriptions an element made on its widgets. They end with the element that made them, so a
// widget that outlives its element never calls into it; a copied or moved element starts with none.

#include <vector>

#include <CEGUI/Event.h>

#include "nevo_export.h"

namespace nevo::gui::detail {

class NEVO_EXPORT WidgetSubscriptions {
public:
    WidgetSubscriptions() = default;
    WidgetSubscriptions(const WidgetSubscriptions&) {}
    WidgetSubscriptions(WidgetSubscriptions&&) noexcept {}
    WidgetSubscriptions& operator=(const WidgetSubscriptions&) { return *this; }
    WidgetSubscriptions& operator=(WidgetSubscriptions&&) noexcept { return *this; }
    ~WidgetSubscriptions();

    void Add(const CEGUI::Event::Connection& connection);

private:
    std::vector<CEGUI::Event::Connection> connections_;
};

}  // namespace nevo::gui::detail
