/*
 * Reads and writes a toolkit window's text as std::string, converting both ways; copies of a label
 * share one window.
 */
#include "NEVO/gui/Label.h"

#include <CEGUI/Window.h>

#include "NEVO/gui/internal/ToolkitText.h"

namespace nevo::gui {

Label::Label(CEGUI::Window* window) : TElement<Label>(window), window_(window) {}

Label* Label::Set(const std::string& text)
{
    window_->setText(internal::ToToolkitString(text));
    return this;
}

std::string Label::Get() const
{
    return internal::FromToolkitString(window_->getText());
}

}  // namespace nevo::gui
