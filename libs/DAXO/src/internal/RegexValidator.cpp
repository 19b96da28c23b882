/*
 * Validates edit-box text with std::regex and attaches a validator to edit boxes as the toolkit
 * creates them. InstallEditboxValidators needs a running window manager and affects only windows
 * created after it.
 */
#include "DAXO/src/internal/RegexValidator.h"

#include <CEGUI/Exceptions.h>
#include <CEGUI/WindowManager.h>
#include <CEGUI/widgets/Editbox.h>

namespace daxo::internal {

// Until an expression is set, any text without a line break is valid, the empty one included.
RegexValidator::RegexValidator() : source_(".*"), regex_(".*") {}

void RegexValidator::setRegexString(const CEGUI::String& regex) {
    try {
        // Compilation throws before the assignment, and source_ is set last, so the two members
        // always describe the same expression.
        regex_ = std::regex(regex.c_str(), std::regex::ECMAScript);
    } catch (const std::regex_error& error) {
        CEGUI_THROW(CEGUI::InvalidRequestException("Bad validation expression '" + regex + "': " + error.what()));
    }
    source_ = regex;
}

const CEGUI::String& RegexValidator::getRegexString() const {
    return source_;
}

CEGUI::RegexMatcher::MatchState RegexValidator::getMatchStateOfString(const CEGUI::String& text) const {
    return std::regex_match(text.c_str(), regex_) ? MS_VALID : MS_INVALID;
}

void InstallEditboxValidators() {
    CEGUI::WindowManager::getSingleton().subscribeEvent(
        CEGUI::WindowManager::EventWindowCreated, [](const CEGUI::EventArgs& args) {
            // The cast also accepts classes derived from the toolkit's edit box; other windows are
            // left alone.
            auto* editbox = dynamic_cast<CEGUI::Editbox*>(static_cast<const CEGUI::WindowEventArgs&>(args).window);
            if (editbox == nullptr) {
                return false;
            }
            auto* validator = new RegexValidator();
            editbox->setValidator(validator);
            // The box does not own a validator it was given: it goes when the box goes.
            editbox->subscribeEvent(CEGUI::Window::EventDestructionStarted, [editbox, validator](const CEGUI::EventArgs&) {
                // Detached before the delete, so the box, which still exists during this event,
                // never holds a dangling pointer.
                editbox->setValidator(nullptr);
                delete validator;
                return false;
            });
            return false;
        });
}

}  // namespace daxo::internal
