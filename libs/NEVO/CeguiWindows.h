#pragma once
// Small toolkit window helpers shared by the sidebar and its panels: creation by type name, child
// lookup by name and the id-set test of the sidebar's disabled lists.

#include <set>
#include <string>

#include "NEVO/ResourceId.h"
#include "nevo_export.h"

namespace CEGUI {
class Window;
}

namespace nevo {

// A new window of the registered type; added to the parent when one is given. The toolkit owns it.
// The name must not contain "/": the toolkit reads it as a path separator in every later lookup.
NEVO_EXPORT CEGUI::Window* CreateCeguiWindow(const std::string& type, const std::string& name, CEGUI::Window* parent);

// The direct child of that name; the toolkit throws CEGUI::UnknownObjectException when it is missing.
NEVO_EXPORT CEGUI::Window* GetChildWindow(const std::string& name, CEGUI::Window* parent);

// The first window of that name below the parent, searched level by level; null when there is none.
NEVO_EXPORT CEGUI::Window* GetChildRecursive(const std::string& name, CEGUI::Window* parent);

NEVO_EXPORT bool ContainsId(const ResourceId& id, const std::set<ResourceId>& ids);

}  // namespace nevo
