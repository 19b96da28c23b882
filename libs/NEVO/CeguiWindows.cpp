/*
 * Thin wrappers over the toolkit's window manager and lookups, plus a destroy helper that copes
 * with windows already gone.
 */
#include "NEVO/CeguiWindows.h"

#include <CEGUI/Window.h>
#include <CEGUI/WindowManager.h>

#include "NEVO/internal/WindowLifetime.h"

namespace nevo {

CEGUI::Window* CreateCeguiWindow(const std::string& type, const std::string& name, CEGUI::Window* parent) {
    CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(type, name);
    if (parent != nullptr) {
        parent->addChild(window);
    }
    return window;
}

CEGUI::Window* GetChildWindow(const std::string& name, CEGUI::Window* parent) {
    return parent->getChild(name);
}

CEGUI::Window* GetChildRecursive(const std::string& name, CEGUI::Window* parent) {
    return parent->getChildRecursive(name);
}

bool ContainsId(const ResourceId& id, const std::set<ResourceId>& ids) {
    return ids.find(id) != ids.end();
}

}  // namespace nevo

namespace nevo::internal {

// Does nothing once the window manager no longer exists or the window is no longer alive, as when
// its parent was destroyed first. A living parent that holds the window destroys it itself, so it
// also drops it from its children; otherwise the manager destroys it directly.
void DestroyCeguiWindow(CEGUI::Window* window, CEGUI::Window* parent) {
    CEGUI::WindowManager* windows = CEGUI::WindowManager::getSingletonPtr();
    if (windows == nullptr || !windows->isAlive(window)) {
        return;
    }
    if (parent != nullptr && windows->isAlive(parent) && parent->isChild(window)) {
        parent->destroyChild(window);
    } else {
        windows->destroyWindow(window);
    }
}

}  // namespace nevo::internal
