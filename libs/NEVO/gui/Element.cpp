/*
 * Copies the widget's id once, at construction, and runs the stored condition afresh on every
 * TestCondition call, caching no result.
 */
#include "NEVO/gui/Element.h"

#include <utility>

#include <CEGUI/Window.h>

namespace nevo::gui {

Element::Element(const CEGUI::Window* widget) : id_(widget ? widget->getID() : 0) {}

bool Element::TestCondition() const
{
    return !condition_ || condition_();
}

void Element::SetConditionFuncImpl(std::function<bool()> condition)
{
    condition_ = std::move(condition);
}

}  // namespace nevo::gui
