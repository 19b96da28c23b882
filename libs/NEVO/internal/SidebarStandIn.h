#pragma once
// Stand-in for the view's sidebar until the panels land: the sidebar window's visibility, the view's
// active resource and the resources its look keeps out of selection or settings. Each view area owns one.

#include <functional>
#include <memory>
#include <set>

#include "NEVO/ResourceId.h"

namespace CEGUI {
class Window;
}

namespace nevo {

class GadgetManager;

class Sidebar {
public:
    Sidebar(CEGUI::Window* window, std::shared_ptr<GadgetManager> gadgetManager);
    ~Sidebar();

    void SetToolbar(bool animatorButtonShown, bool optionsButtonShown);
    void SetVisible(bool visible);
    bool IsVisible() const;
    float GetWidth() const;
    void Update();

    ResourceId GetActiveResource() const;
    // Replaces the previous active resource's gadget by the new one's.
    void SelectResource(const ResourceId& id);
    void DisableSelection(const ResourceId& id);
    void DisableGui(const ResourceId& id);
    const std::set<ResourceId>& GetSelectionDisabled() const;
    const std::set<ResourceId>& GetGuiDisabled() const;

    std::function<void(bool)> onVisibilityChanged;
    std::function<void(const ResourceId&)> onPinned;

private:
    std::shared_ptr<GadgetManager> gadgetManager_;
    CEGUI::Window* window_;
    ResourceId activeResource_;
    std::set<ResourceId> selectionDisabled_;
    std::set<ResourceId> guiDisabled_;
};

}  // namespace nevo
