#include "DAXO/src/internal/LoggerProxy.h"

#include <string>

#include "Utils/Log.h"

namespace daxo {

namespace {
// The toolkit reports this whenever a window is destroyed twice through its parent and the manager,
// which the framework does routinely; it is not a fault.
const char* const DOUBLE_DELETE = "[WindowManager] Attempt to delete Window that does not exist!";
const char* const CALLER = "CEGUI";
}  // namespace

GuiSystem::LoggerProxy::~LoggerProxy() = default;

void GuiSystem::LoggerProxy::logEvent(const CEGUI::String& message, CEGUI::LoggingLevel level) {
    switch (level) {
    case CEGUI::Errors: {
        const std::string text = message.c_str();
        if (text.find(DOUBLE_DELETE) == std::string::npos) {
            ulog::Fail(text, CALLER);
        }
        break;
    }
    case CEGUI::Warnings:
        ulog::Warn(message.c_str(), CALLER);
        break;
    default:
        break;
    }
}

void GuiSystem::LoggerProxy::setLogFilename(const CEGUI::String&, bool) {}

}  // namespace daxo
