/*
 * Helpers over toolkit windows for button colours, placement, child handling, image import and
 * text dumps. They keep no state and act on the window passed in, which must not be null. The
 * import checks the file and the name before it hands generated imageset text to the toolkit,
 * which must be running by then.
 */
#include "DAXO/src/WidgetHelpers.h"

#include <charconv>
#include <iterator>
#include <filesystem>

#include <CEGUI/DefaultResourceProvider.h>
#include <CEGUI/ImageManager.h>
#include <CEGUI/System.h>
#include <CEGUI/WindowManager.h>

#include "DAXO/src/internal/ImagesetText.h"
#include "DAXO/src/internal/Text.h"

namespace daxo {

namespace {

// Position i means the same button state here, in the label names and in the colour tables, so
// their orders must match.
const char* const BACK_PROPERTIES[4] = {"BackColorNormal", "BackColorHovered", "BackColorPushed",
                                         "BackColorDisabled"};
const char* const LABEL_PROPERTIES[4] = {"LabelColorNormal", "LabelColorHovered", "LabelColorPushed",
                                          "LabelColorDisabled"};

// Normal, hovered, pushed, disabled; grey has light labels, the coloured themes dark ones.
const char* const LIGHT_LABELS[4] = {"FFBEBEBE", "FFF0F0F0", "FFBEBEBE", "FF828282"};
const char* const DARK_LABELS[4] = {"FF000000", "FF5D5D5D", "FF000000", "FF454545"};
struct ThemeColours {
    const char* back[4];
    const char* const* labels;
};
// In the order of PushButtonTheme.
const ThemeColours THEMES[] = {
    {{"FF5D5D5D", "FF828282", "FF5D5D5D", "FF5D5D5D"}, LIGHT_LABELS},
    {{"FFF23C50", "FFFF5B6A", "FFF23C50", "FFB52B3B"}, DARK_LABELS},
    {{"FF11B252", "FF16DF67", "FF11B252", "FF1F733F"}, DARK_LABELS},
    {{"FF0098E7", "FF47C1FF", "FF0098E7", "FF435B72"}, DARK_LABELS},
    {{"FF24AFB1", "FF54D8D4", "FF24AFB1", "FF12757F"}, DARK_LABELS},
};

// Writes a point whatever the locale, so the comma stays free to separate parts: 0.5 gives
// "0.500000". The largest float needs 47 characters with its sign, so the buffer holds any finite
// value; the text ends at result.ptr, without a terminator.
std::string FloatText(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

}  // namespace

void SetTheme(PushButtonTheme theme, CEGUI::Window* window) {
    // An index outside the table changes nothing; index 1 sets the normal back colour to FFF23C50
    // and uses the dark labels.
    const int index = static_cast<int>(theme);
    if (index < 0 || index >= static_cast<int>(std::size(THEMES))) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        window->setProperty(BACK_PROPERTIES[i], THEMES[index].back[i]);
    }
    for (int i = 0; i < 4; ++i) {
        window->setProperty(LABEL_PROPERTIES[i], THEMES[index].labels[i]);
    }
}

void SetPosition(CEGUI::Window* window, float xScale, float xOffset, float yScale, float yOffset) {
    // Scale is a fraction of the parent, offset is pixels: 0.5 and -20 in a parent 400 wide give
    // 180.
    window->setPosition(CEGUI::UVector2(CEGUI::UDim(xScale, xOffset), CEGUI::UDim(yScale, yOffset)));
}

void SetSize(CEGUI::Window* window, float widthScale, float widthOffset, float heightScale, float heightOffset) {
    window->setSize(CEGUI::USize(CEGUI::UDim(widthScale, widthOffset), CEGUI::UDim(heightScale, heightOffset)));
}

void SetDestRect(CEGUI::Window* window, float x, float y, float width, float height) {
    SetPosition(window, 0.0f, x, 0.0f, y);
    SetSize(window, 0.0f, width, 0.0f, height);
}

std::vector<CEGUI::Window*> GetChildWidgets(CEGUI::Window* window, bool withoutAutoWindows) {
    std::vector<CEGUI::Window*> children;
    for (size_t i = 0; i < window->getChildCount(); ++i) {
        CEGUI::Window* child = window->getChildAtIdx(i);
        if (!(withoutAutoWindows && child->isAutoWindow())) {
            children.push_back(child);
        }
    }
    return children;
}

void RemoveChildWidgets(CEGUI::Window* window, bool withoutAutoWindows) {
    // Detaching shifts the parent's child indexes, so the loop runs over a list taken beforehand.
    // The widgets live on, and the caller must attach or destroy them.
    for (CEGUI::Window* child : GetChildWidgets(window, withoutAutoWindows)) {
        window->removeChild(child);
    }
}

void DestroyChildWidgets(CEGUI::Window* window, bool withoutAutoWindows) {
    for (CEGUI::Window* child : GetChildWidgets(window, withoutAutoWindows)) {
        window->removeChild(child);
        CEGUI::WindowManager::getSingleton().destroyWindow(child);
    }
}

void SetSelectedMuted(bool selected, CEGUI::ToggleButton* button) {
    // While muted the button fires no events, so handlers do not take this for a user's click. It
    // ends unmuted even if it was muted before.
    button->setMutedState(true);
    button->setSelected(selected);
    button->setMutedState(false);
}

bool ImportImage(const std::string& name, const std::string& file, const glm::uvec2& size) {
    const CEGUI::String& group = CEGUI::ImageManager::getImagesetDefaultResourceGroup();
    auto* provider = dynamic_cast<CEGUI::DefaultResourceProvider*>(CEGUI::System::getSingleton().getResourceProvider());
    if (provider == nullptr) {
        return false;
    }
    // The directory must bring its own trailing separator, as none is added here; the joined text
    // is read as UTF-8.
    const std::filesystem::path path =
        std::filesystem::u8path(internal::FromToolkitString(provider->getResourceGroupDirectory(group)) + file);
    // With the error code, a failed lookup counts as a missing file instead of throwing.
    std::error_code error;
    if (!std::filesystem::exists(path, error) || std::filesystem::is_directory(path, error)) {
        return false;
    }
    const auto parts = internal::SplitImageName(name);
    if (!parts) {
        return false;
    }
    const std::string text =
        internal::ImagesetText(parts->first, parts->second, file, internal::FromToolkitString(group), size);
    // What this throws goes on to the caller; false stands for the checks above alone.
    CEGUI::ImageManager::getSingleton().loadImagesetFromString(internal::ToToolkitString(text));
    return true;
}

void PrintHierarchy(const CEGUI::Window* window, std::ostream& stream, size_t depth) {
    // Depth 2 starts the line with two bars; a parent is printed before its children.
    for (size_t i = 0; i < depth; ++i) {
        stream << "|  ";
    }
    stream << window->getName().c_str() << " (" << window->getType().c_str() << ")" << std::endl;
    for (size_t i = 0; i < window->getChildCount(); ++i) {
        PrintHierarchy(window->getChildAtIdx(i), stream, depth + 1);
    }
}

void PrintProperties(const CEGUI::Window* window, std::ostream& stream) {
    for (CEGUI::PropertySet::PropertyIterator it = window->getPropertyIterator(); !it.isAtEnd(); ++it) {
        const CEGUI::String& name = it.getCurrentKey();
        stream << name.c_str() << " = " << window->getProperty(name).c_str() << std::endl;
    }
}

std::string ToString(const CEGUI::UDim& dim) {
    // Scale 0.5 with offset -20 reads "{0.500000,-20.000000}"; vectors and sizes put two of these
    // in another pair of braces.
    return "{" + FloatText(dim.d_scale) + "," + FloatText(dim.d_offset) + "}";
}

std::string ToString(const CEGUI::UVector2& vector) {
    return "{" + ToString(vector.d_x) + "," + ToString(vector.d_y) + "}";
}

std::string ToString(const CEGUI::USize& size) {
    return "{" + ToString(size.d_width) + "," + ToString(size.d_height) + "}";
}

}  // namespace daxo
