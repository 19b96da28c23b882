#include "NEVO/internal/LayoutText.h"

#include <fstream>
#include <sstream>

#include <CEGUI/WindowManager.h>

#include "Utils/ScopedClassicLocale.h"

namespace nevo::internal {

std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::string();
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

CEGUI::Window* LoadLayoutText(const std::string& text)
{
    const utils::ScopedClassicLocale locale;
    return CEGUI::WindowManager::getSingleton().loadLayoutFromString(text);
}

}  // namespace nevo::internal
