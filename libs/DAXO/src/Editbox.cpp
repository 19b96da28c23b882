/*
 * Adds a select-all shortcut on top of the toolkit's own key handling.
 */
#include "DAXO/src/Editbox.h"

#include <limits>

namespace daxo {

const CEGUI::String Editbox::WidgetTypeName = "DarkNevo/Editbox";

Editbox::Editbox(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Editbox(type, name) {}

Editbox::~Editbox() = default;

void Editbox::onKeyDown(CEGUI::KeyEventArgs& e) {
    CEGUI::Editbox::onKeyDown(e);
    if ((e.sysKeys & CEGUI::Control) != 0 && e.scancode == CEGUI::Key::A) {
        // The toolkit limits the end to the text's length, so this covers any text.
        setSelection(0, std::numeric_limits<size_t>::max());
    }
}

}  // namespace daxo
