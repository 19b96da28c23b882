#include "DAXO/src/Spinner.h"

#include <locale>
#include <sstream>

#include <CEGUI/Exceptions.h>
#include <CEGUI/widgets/Editbox.h>

namespace daxo {

const CEGUI::String Spinner::WidgetTypeName = "DarkNevo/Spinner";

Spinner::Spinner(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Spinner(type, name) {}

Spinner::~Spinner() = default;

void Spinner::initialiseComponents() {
    CEGUI::Spinner::initialiseComponents();
    CEGUI::Editbox* editbox = getEditbox();
    // Drops the toolkit spinner's own handler along with any other.
    editbox->removeEvent(CEGUI::Window::EventTextChanged);
    // Each subscription owns its subscriber, so none is shared between two events.
    editbox->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                            CEGUI::Event::Subscriber(&Spinner::handleEditTextAccept, this));
    editbox->subscribeEvent(CEGUI::Window::EventDeactivated,
                            CEGUI::Event::Subscriber(&Spinner::handleEditTextAccept, this));
}

bool Spinner::handleEditTextAccept(const CEGUI::EventArgs&) {
    CEGUI::Editbox* editbox = getEditbox();
    setText(editbox->getText());
    try {
        setCurrentValue(getValueFromText());
    } catch (const CEGUI::InvalidRequestException&) {
        // A text the validation lets through but no number reads ("-." say): the value stays and shows
        // again, instead of the toolkit's exception leaving the event that accepted the text.
        editbox->setText(getTextFromValue());
    }
    editbox->setCaretIndex(0);
    return true;
}

double Spinner::getValueFromText() const {
    if (getTextInputMode() != FloatingPoint) {
        return CEGUI::Spinner::getValueFromText();
    }
    std::istringstream text(getEditbox()->getText().c_str());
    text.imbue(std::locale::classic());
    double value = 0.0;
    if (!(text >> value)) {
        CEGUI_THROW(CEGUI::InvalidRequestException("The text '" + getEditbox()->getText() + "' is no number."));
    }
    return value;
}

CEGUI::String Spinner::getTextFromValue() const {
    if (getTextInputMode() != FloatingPoint) {
        return CEGUI::Spinner::getTextFromValue();
    }
    // Six significant digits, as the toolkit's own "%g".
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << getCurrentValue();
    return text.str();
}

}  // namespace daxo
