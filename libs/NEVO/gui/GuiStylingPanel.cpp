/*
 * Sets up a resource's sidebar panel and switches its header between the active and the normal
 * look.
 */
#include "NEVO/gui/GuiStylingPanel.h"

#include <string>

#include "NEVO/gui/GuiGenerator.h"

namespace nevo {

const char* const GuiStylingPanel::HIGHLIGHT_COLOR = "FF435B72";
const char* const GuiStylingPanel::NORMAL_COLOR = "FF5D5D5D";

GuiStylingPanel::GuiStylingPanel(const ResourceId& id) : id_(id) {
    SetTitle(id_.name);
    SetFocusButtonVisible(true);
    SetPinButtonVisible(true);
    SetContent(std::string());
    // Made after SetContent, because the generator is built on whatever GetContent returns at this
    // point.
    generator_ = std::make_unique<GuiGenerator>(id_, GetContent());
}

GuiStylingPanel::~GuiStylingPanel() = default;

void GuiStylingPanel::SetHighlighted(bool highlighted) {
    SetPinButtonVisible(highlighted);
    SetHeaderColor(zolt::Color4hex(highlighted ? HIGHLIGHT_COLOR : NORMAL_COLOR));
}

}  // namespace nevo
