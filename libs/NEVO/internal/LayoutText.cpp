#include "NEVO/internal/LayoutText.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <CEGUI/WindowManager.h>

#include "Utils/Log.h"
#include "Utils/ReplacingFile.h"
#include "Utils/ScopedClassicLocale.h"

namespace nevo::internal {

std::string ReadTextFile(const std::string& path)
{
    // A FIFO in an asset's place would block start-up.
    if (!utils::IsRegularFile(path)) {
        std::error_code missing;
        if (std::filesystem::exists(path, missing)) {
            ulog::Fail("\"" + path + "\" is not a regular file; it is not read.", "nevo::internal::ReadTextFile");
        }
        return std::string();
    }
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
