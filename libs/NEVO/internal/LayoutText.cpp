#include "NEVO/internal/LayoutText.h"

#include <clocale>
#include <fstream>
#include <sstream>

#include <CEGUI/WindowManager.h>

namespace nevo::internal {

namespace {

class ScopedClassicLocale {
public:
    ScopedClassicLocale() : saved_(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "C"); }
    ~ScopedClassicLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    ScopedClassicLocale(const ScopedClassicLocale&) = delete;
    ScopedClassicLocale& operator=(const ScopedClassicLocale&) = delete;

private:
    std::string saved_;
};

}  // namespace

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
    const ScopedClassicLocale locale;
    return CEGUI::WindowManager::getSingleton().loadLayoutFromString(text);
}

}  // namespace nevo::internal
