/*
 * Reads layout text from files and turns text into toolkit windows, keeping a template window for
 * as long as the toolkit does.
 */
#include "NEVO/internal/LayoutText.h"

#include <fstream>
#include <sstream>

#include <CEGUI/Window.h>
#include <CEGUI/WindowManager.h>

#include "NEVO/internal/SettingsFile.h"
#include "Utils/ScopedClassicLocale.h"

namespace nevo::internal {

std::string ReadTextFile(const std::string& path)
{
    // A FIFO in an asset's place would block start-up.
    std::ifstream file;
    if (!OpenSettingsFile(path, file, "nevo::internal::ReadTextFile")) return std::string();
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

CEGUI::Window* LoadLayoutText(const std::string& text)
{
    // Lives until the return, so the whole load runs under the classic locale.
    const utils::ScopedClassicLocale locale;
    return CEGUI::WindowManager::getSingleton().loadLayoutFromString(text);
}

bool LayoutTemplate::IsLoaded() const
{
    return window_ != nullptr && CEGUI::WindowManager::getSingleton().isAlive(window_);
}

CEGUI::Window* LayoutTemplate::Get()
{
    if (!IsLoaded()) {
        window_ = LoadLayoutText(text_);
        // The handler holds this object's address, so the object must stay in place and outlive
        // the window. Clearing the pointer makes the next Get load again.
        window_->subscribeEvent(CEGUI::Window::EventDestructionStarted, [this](const CEGUI::EventArgs&) {
            window_ = nullptr;
            return true;
        });
    }
    return window_;
}

}  // namespace nevo::internal
