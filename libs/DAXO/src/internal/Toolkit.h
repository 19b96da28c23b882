#pragma once
// Start-up steps of the toolkit that do not depend on its renderer: the skin, the registration of the
// library's widget types and the root window. The GUI system runs them on its OpenGL renderer; tests
// run them on the toolkit's null renderer to try widgets with the real skin and no window.

#include <string>

#include <CEGUI/GUIContext.h>
#include <CEGUI/String.h>
#include <CEGUI/TplWindowFactory.h>
#include <CEGUI/Window.h>
#include <CEGUI/WindowFactoryManager.h>

namespace daxo::internal {

// The toolkit resource group that points at the skin's directory.
extern const char* const RESOURCE_GROUP;
// The skin loaded at start-up.
extern const char* const SCHEME_FILE;

// Points every resource kind at the directory, loads the scheme and sets the default font
// "InriaSans-9-Normal" and tooltip type "DarkNevo/Tooltip" on the context. A font file of the skin that is
// missing or empty is logged by name in one line before the toolkit reads anything, and gives false; a
// scheme, or another file it names, that cannot be read is logged and gives false; other toolkit errors
// are thrown.
bool LoadSkin(CEGUI::GUIContext& context, const std::string& resourceDirectory);

// Registers the library's widget classes under their type names, with their mappings and aliases.
void RegisterWidgetTypes();

// The skin's mapping `mapping` (when the skin has it) creates windows of `targetType` from then on,
// with the same look, window renderer and effect.
void RetargetMapping(const CEGUI::String& mapping, const CEGUI::String& targetType);

// A widget class registered under its WidgetTypeName; the skin's mapping of that name, or the toolkit
// type alias, then makes windows of the class.
template <typename Widget>
void RegisterRetargeted(const CEGUI::String& mapping) {
    CEGUI::WindowFactoryManager::addFactory<CEGUI::TplWindowFactory<Widget>>();
    RetargetMapping(mapping, Widget::WidgetTypeName);
}

template <typename Widget>
void RegisterAliased(const CEGUI::String& alias) {
    CEGUI::WindowFactoryManager::addFactory<CEGUI::TplWindowFactory<Widget>>();
    CEGUI::WindowFactoryManager::getSingleton().addWindowTypeAlias(alias, Widget::WidgetTypeName);
}

// An empty-named "DefaultWindow" made the context's root window.
CEGUI::Window* CreateRoot(CEGUI::GUIContext& context);

}  // namespace daxo::internal
