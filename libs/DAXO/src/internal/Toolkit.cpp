#include "DAXO/src/internal/Toolkit.h"

#include <sys/stat.h>

#include <CEGUI/DefaultResourceProvider.h>
#include <CEGUI/Exceptions.h>
#include <CEGUI/Font.h>
#include <CEGUI/ImageManager.h>
#include <CEGUI/Scheme.h>
#include <CEGUI/SchemeManager.h>
#include <CEGUI/ScriptModule.h>
#include <CEGUI/System.h>
#include <CEGUI/WindowManager.h>
#include <CEGUI/falagard/WidgetLookManager.h>

#include "DAXO/src/ArrayPanel.h"
#include "DAXO/src/Combobox.h"
#include "DAXO/src/Editbox.h"
#include "DAXO/src/Spinner.h"
#include "DAXO/src/StatusIcon.h"
#include "DAXO/src/WaitCircle.h"
#include "DAXO/src/internal/RegexValidator.h"
#include "Utils/Log.h"
#include "Utils/ScopedClassicLocale.h"

namespace daxo::internal {

const char* const RESOURCE_GROUP = "nevo_resource_group";
const char* const SCHEME_FILE = "DarkNevo.scheme";

namespace {
const char* const SCHEME_FILES[] = {SCHEME_FILE};
const char* const DEFAULT_FONT = "InriaSans-9-Normal";
const char* const DEFAULT_TOOLTIP = "DarkNevo/Tooltip";
// The font files the skin's fonts name. They come into the directory apart from the rest of the skin (the
// dependency step fetches them), and the toolkit, finding one missing while it reads the scheme, reports
// the scheme as missing.
const char* const FONT_FILES[] = {"InriaSans-Regular.ttf", "InriaSans-Bold.ttf"};

// Whether the directory holds the file as a regular file with bytes in it.
bool HoldsFile(const std::string& directory, const char* file) {
    const bool slashed = !directory.empty() && directory.back() == '/';
    struct stat status {};
    return ::stat((directory + (slashed ? "" : "/") + file).c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_size > 0;
}

// The first of the skin's font files that the directory does not hold, when it holds the scheme; empty
// otherwise (a directory without the scheme is reported as such by the scheme's loading).
std::string MissingFontFile(const std::string& resourceDirectory) {
    if (!HoldsFile(resourceDirectory, SCHEME_FILE)) {
        return {};
    }
    for (const char* file : FONT_FILES) {
        if (!HoldsFile(resourceDirectory, file)) {
            return file;
        }
    }
    return {};
}

std::string JoinedSchemeFiles() {
    std::string joined;
    for (const char* file : SCHEME_FILES) {
        joined += (joined.empty() ? "" : "', '") + std::string(file);
    }
    return joined;
}
}  // namespace

bool LoadSkin(CEGUI::GUIContext& context, const std::string& resourceDirectory) {
    CEGUI::System& system = CEGUI::System::getSingleton();
    auto* provider = static_cast<CEGUI::DefaultResourceProvider*>(system.getResourceProvider());
    provider->setResourceGroupDirectory(RESOURCE_GROUP, resourceDirectory);

    CEGUI::ImageManager::setImagesetDefaultResourceGroup(RESOURCE_GROUP);
    CEGUI::Scheme::setDefaultResourceGroup(RESOURCE_GROUP);
    CEGUI::Font::setDefaultResourceGroup(RESOURCE_GROUP);
    CEGUI::WidgetLookManager::setDefaultResourceGroup(RESOURCE_GROUP);
    CEGUI::WindowManager::setDefaultResourceGroup(RESOURCE_GROUP);
    CEGUI::ScriptModule::setDefaultResourceGroup(RESOURCE_GROUP);

    const std::string font = MissingFontFile(resourceDirectory);
    if (!font.empty()) {
        ulog::Fail("The GUI skin's font file " + font + " is missing or empty in " + resourceDirectory +
                       " (scripts/install-deps.sh fetches the skin's fonts).",
                   "NEVO Gui Control");
        return false;
    }

    try {
        // The toolkit's XML reader expects the "C" locale while it reads files and logs an error for any
        // other; the window library switches the character locale for its input methods.
        const utils::ScopedClassicLocale locale;
        for (const char* file : SCHEME_FILES) {
            CEGUI::SchemeManager::getSingleton().createFromFile(file, "");
        }
    } catch (const CEGUI::FileIOException& exception) {
        ulog::Fail("Invalid resource path specified for NEVO.\nScheme files '" + JoinedSchemeFiles() +
                       "' cannot be found in directory " + resourceDirectory + "\n\nFile: " +
                       exception.getFileName().c_str() + "\nMessage: " + exception.getMessage().c_str(),
                   "NEVO Gui Control");
        return false;
    }

    context.setDefaultFont(DEFAULT_FONT);
    context.setDefaultTooltipType(DEFAULT_TOOLTIP);
    return true;
}

void RegisterWidgetTypes() {
    InstallEditboxValidators();
    // The wait circle, the array panel and the status icon take over the skin's mappings of their
    // names; the combo box, edit box and spinner replace the toolkit's base types through aliases, so
    // every skin type built on those is ours.
    RegisterRetargeted<WaitCircle>("DarkNevo/WaitCircle");
    RegisterRetargeted<ArrayPanel>("DarkNevo/ArrayPanel");
    RegisterRetargeted<StatusIcon>("DarkNevo/StatusIcon");
    RegisterAliased<Combobox>("CEGUI/Combobox");
    RegisterAliased<Editbox>("CEGUI/Editbox");
    RegisterAliased<Spinner>("CEGUI/Spinner");
}

void RetargetMapping(const CEGUI::String& mapping, const CEGUI::String& targetType) {
    CEGUI::WindowFactoryManager& factories = CEGUI::WindowFactoryManager::getSingleton();
    if (!factories.isFalagardMappedType(mapping)) {
        return;
    }
    const CEGUI::WindowFactoryManager::FalagardWindowMapping old = factories.getFalagardMappingForType(mapping);
    factories.removeFalagardWindowMapping(mapping);
    factories.addFalagardWindowMapping(mapping, targetType, old.d_lookName, old.d_rendererType, old.d_effectName);
}

CEGUI::Window* CreateRoot(CEGUI::GUIContext& context) {
    CEGUI::Window* root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "");
    context.setRootWindow(root);
    // The cursor's constraint area starts undefined in this toolkit build, which pins every injected
    // position to a far corner; without a constraint it moves over the whole display.
    context.getMouseCursor().setConstraintArea(nullptr);
    return root;
}

}  // namespace daxo::internal
