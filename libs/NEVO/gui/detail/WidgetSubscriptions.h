#pragma once
// Binds an element's handlers to its widgets' events so that they end with the element: a widget that
// outlives its element calls nothing, even when the element goes inside one of the widget's own events.
// A copied or moved element starts with no subscriptions.

#include <memory>

#include <CEGUI/Event.h>
#include <CEGUI/EventArgs.h>

#include "nevo_export.h"

namespace nevo::gui::detail {

class NEVO_EXPORT WidgetSubscriptions {
public:
    WidgetSubscriptions() : alive_(std::make_shared<bool>(true)) {}
    WidgetSubscriptions(const WidgetSubscriptions&) : WidgetSubscriptions() {}
    WidgetSubscriptions(WidgetSubscriptions&&) noexcept : WidgetSubscriptions() {}
    WidgetSubscriptions& operator=(const WidgetSubscriptions&) { return *this; }
    WidgetSubscriptions& operator=(WidgetSubscriptions&&) noexcept { return *this; }
    // The widgets keep their slots (a slot may be running right now) but the slots call nothing more.
    ~WidgetSubscriptions() { *alive_ = false; }

    // The handler of the element, called only while this object lives.
    template <typename Element>
    CEGUI::Event::Subscriber Bind(bool (Element::*handler)(const CEGUI::EventArgs&), Element* element) const
    {
        return CEGUI::Event::Subscriber([alive = alive_, handler, element](const CEGUI::EventArgs& args) {
            return *alive ? (element->*handler)(args) : false;
        });
    }

private:
    std::shared_ptr<bool> alive_;
};

}  // namespace nevo::gui::detail
