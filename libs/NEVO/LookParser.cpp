/*
 * Loads a JSON look file and fills the window, options, view and general records from it. The
 * constructor does all the work: it opens the document, finds the "nevo" object, insists on a
 * version text and then runs the four Read methods, which share that object. Small typed readers
 * leave a record's default in place when a key is absent or has another JSON type. Most bad values
 * are logged and passed over, while a missing version ends construction with an exception.
 */
#include "NEVO/LookParser.h"

#include <cctype>
#include <stdexcept>

#include <jansson.h>

#include "Utils/Log.h"
#include "Utils/ReplacingFile.h"

namespace nevo {

namespace {

const char* PARSER = "nevo::LookParser";
const char* VIEWS = "nevo::LookParser::ReadViewareaLooks";
// A window side the window library can open.
constexpr json_int_t MAX_WINDOW_SIDE = 65535;

// Logs before throwing, so the reason reaches the log even if the exception is swallowed higher
// up.
[[noreturn]] void FailAndThrow(const std::string& message, const char* caller)
{
    ulog::Fail(message, caller);
    throw std::runtime_error(message);
}

// Each reader changes value only when the key is present with the expected JSON type.
void ReadBool(json_t* object, const char* key, bool& value)
{
    // Jansson returns null for a missing key and also for a null or non-object parent, and the
    // type test rejects null, so callers need not check the parent.
    json_t* item = json_object_get(object, key);
    if (json_is_boolean(item)) value = json_is_true(item);
}

bool ReadString(json_t* object, const char* key, std::string& value)
{
    json_t* item = json_object_get(object, key);
    if (!json_is_string(item)) return false;
    value.assign(json_string_value(item), json_string_length(item));
    return true;
}

void ReadWindowSide(json_t* object, const char* key, std::int32_t& value)
{
    json_t* item = json_object_get(object, key);
    // Only JSON integers count: 1280.0 is a real number and leaves the default without a message.
    if (!json_is_integer(item)) return;
    // The range is checked in the wide JSON integer type, before narrowing could turn a huge
    // number into a plausible side.
    const json_int_t side = json_integer_value(item);
    if (side < 1 || side > MAX_WINDOW_SIDE) {
        ulog::Fail(std::string("Key ") + key + " must lie between 1 and " + std::to_string(MAX_WINDOW_SIDE) +
                       ", ignoring " + std::to_string(side),
                   PARSER);
        return;
    }
    value = static_cast<std::int32_t>(side);
}

// Matching is exact and case-sensitive; other text, such as "XY", gives no grid.
std::int32_t GridModeFromText(const std::string& text)
{
    if (text == "xy") return ViewareaLook::GRID_XY;
    if (text == "yz") return ViewareaLook::GRID_YZ;
    if (text == "zx") return ViewareaLook::GRID_ZX;
    return ViewareaLook::GRID_NONE;
}

// Just the first six characters are tested, so "3D3D3DFF" passes while "3D3D3" and "#3D3D3D" fail.
bool IsHexColour(const std::string& text)
{
    if (text.size() < 6) return false;
    for (std::size_t i = 0; i < 6; ++i) {
        // Without the cast, a character above 127 could reach isxdigit as a negative value, which
        // is undefined.
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace

void LookParser::JsonRelease::operator()(json_t* json) const { json_decref(json); }

LookParser::LookParser(const std::string& path)
{
    json_error_t error;
    // A FIFO in the look's place would block start-up; it reads as a look that cannot be opened.
    if (utils::IsNonRegularFile(path)) {
        ulog::Fail("\"" + path + "\" is not a regular file", "ReadJsonString");
    } else {
        document_.reset(json_load_file(path.c_str(), 0, &error));
        if (!document_) {
            ulog::Fail(path + " - " + error.text, "ReadJsonString");
        }
    }
    // A borrowed pointer into the document, valid as long as document_ holds it. If loading
    // failed, the document is null and so is this result.
    nevo_ = json_object_get(document_.get(), "nevo");
    if (!json_is_object(nevo_)) {
        nevo_ = nullptr;
        ulog::Fail("Key nevo is not defined", PARSER);
    }
    std::string version;
    // Also catches an unreadable file or a missing "nevo" object: nevo_ is then null, the version
    // cannot be read, and construction ends here after the earlier message.
    if (!ReadString(nevo_, "version", version)) FailAndThrow("Look file version is not defined", PARSER);
    // A different version is logged but does not stop the reading.
    if (version != "1.0") ulog::Fail("Version " + version + " not supported", PARSER);

    ReadWindowLook();
    ReadOptionsEnabled();
    ReadViewareaLooks();
    ReadGeneralLook();
}

LookParser::~LookParser() = default;

void LookParser::ReadWindowLook()
{
    ReadString(nevo_, "caption", window_.caption);
    ReadBool(nevo_, "maximized", window_.maximized);
    ReadBool(nevo_, "fullscreen", window_.fullscreen);
    ReadWindowSide(nevo_, "width", window_.width);
    ReadWindowSide(nevo_, "height", window_.height);
}

void LookParser::ReadOptionsEnabled() { ReadBool(nevo_, "options-enabled", optionsEnabled_); }

// Stops at the first view without a position or size, or with a unit lacking an id. The records
// read so far stay in the list, including the one being filled, and later views are not read.
void LookParser::ReadViewareaLooks()
{
    json_t* views = json_object_get(nevo_, "views");
    if (!json_is_array(views)) return;
    const std::size_t count = json_array_size(views);
    if (count > MAX_VIEWS) {
        ulog::Warn("The look holds " + std::to_string(count) + " views; only the first " +
                       std::to_string(MAX_VIEWS) + " are used",
                   VIEWS);
    }
    // With 20 views in the file, indices 0 to 15 are read and the last four are dropped.
    for (std::size_t v = 0; v < count && v < MAX_VIEWS; ++v) {
        json_t* element = json_array_get(views, v);
        views_.emplace_back();
        ViewareaLook& view = views_.back();

        std::string text;
        if (!ReadString(element, "position", text)) {
            ulog::Fail("Key position is required", VIEWS);
            return;
        }
        view.position = StringToCompositePosition(text);
        if (!ReadString(element, "size", text)) {
            ulog::Fail("Key size is required", VIEWS);
            return;
        }
        view.size = StringToCompositeSize(text);

        ReadBool(element, "sidebar-enabled", view.sidebarEnabled);
        ReadBool(element, "sidebar-visible", view.sidebarVisible);
        ReadBool(element, "axes", view.axesVisible);
        ReadBool(element, "enable-camera-animator", view.cameraAnimatorEnabled);
        ReadBool(element, "enable-settings", view.settingsEnabled);
        if (ReadString(element, "grid-mode", text)) view.gridMode = GridModeFromText(text);
        json_t* units = json_object_get(element, "grid-units");
        if (json_is_number(units)) {
            const double spacing = json_number_value(units);
            // The upper bound lies just below the largest float, so the narrowing cast cannot
            // overflow.
            if (spacing > 0.0 && spacing <= 3.4e38) {
                view.gridUnits = static_cast<float>(spacing);
            } else {
                ulog::Fail("Key grid-units must be a positive number, ignoring " + std::to_string(spacing), VIEWS);
            }
        }

        json_t* resources = json_object_get(element, "units");
        // A missing or non-array "units" counts as empty, and the view simply gets no resource
        // looks.
        const std::size_t unitCount = json_is_array(resources) ? json_array_size(resources) : 0;
        for (std::size_t u = 0; u < unitCount; ++u) {
            json_t* unit = json_array_get(resources, u);
            ResourceLook look;
            std::string id;
            if (!ReadString(unit, "id", id)) {
                ulog::Fail("Key id is required", VIEWS);
                return;
            }
            look.id = ResourceId(id);
            bool permanent = false;
            ReadBool(unit, "permanent", permanent);
            if (permanent) look.displayMode = ResourceLook::PERMANENT;
            ReadBool(unit, "gui-enabled", look.guiEnabled);
            ReadBool(unit, "select-enabled", look.selectEnabled);
            // Auto-select matters only for a selectable resource, and it is applied after
            // "permanent" so that it wins: with all three keys true, the mode ends as AUTO_SELECT.
            if (look.selectEnabled) {
                bool autoSelect = false;
                ReadBool(unit, "auto-select", autoSelect);
                if (autoSelect) look.displayMode = ResourceLook::AUTO_SELECT;
            }
            view.resourceLooks.push_back(std::move(look));
        }
    }
}

// A rejected colour leaves the default background, and the shortcuts key is still read.
void LookParser::ReadGeneralLook()
{
    std::string background;
    if (ReadString(nevo_, "background", background)) {
        if (IsHexColour(background)) {
            general_.background = background.c_str();
        } else {
            ulog::Fail("Key background must start with six hexadecimal digits (as in 3D3D3D), ignoring \"" +
                           background + "\"",
                       PARSER);
        }
    }
    ReadBool(nevo_, "key-shortcuts-enabled", general_.keyShortcutsEnabled);
}

}  // namespace nevo
