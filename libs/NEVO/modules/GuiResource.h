#pragma once
// A host's own GUI layout brought into the framework as a resource: loads the widget tree from layout
// text and keeps its root window; the host attaches it and drives the widgets by name. Gadget: GuiGadget.

#include <memory>
#include <string>
#include <vector>

#include "NEVO/Resource.h"
#include "nevo_export.h"

namespace CEGUI {
class Window;
}

namespace nevo::modules {

class GuiGadget;

class NEVO_EXPORT GuiResource : public Resource {
public:
    static constexpr const char* TYPE_NAME = "GuiDataUnit";

    explicit GuiResource(const std::string& name);
    // Both resources refer to one tree afterwards.
    GuiResource(const GuiResource& other) = default;
    GuiResource(GuiResource&& other) = default;
    // Leaves the tree alone: a tree the host attached stays until the host removes it.
    ~GuiResource() override;

    // Loads a layout from its text (the toolkit's layout format); the tree is attached nowhere. A previous
    // tree is taken from the resource's gadgets and destroyed. A loader error reaches the caller as the
    // toolkit throws it, with no tree left.
    void Setup(const std::string& layout);
    // A window of the tree by name (the root itself or any descendant); null when there is none.
    CEGUI::Window* GetWindow(const std::string& name) const;
    // Null before a successful Setup.
    CEGUI::Window* GetRootWindow() const { return rootWindow_; }
    // The root of the framework's whole GUI, where a host usually attaches the tree.
    CEGUI::Window* GetMainRootWindow() const;

    std::shared_ptr<Gadget> CreateGadget() override;

protected:
    // For derived resources with their own type name.
    explicit GuiResource(const ResourceId& id);

private:
    // Rebuilds the gadgets, which then hold the current tree, makes sure no gadget still holds the
    // previous one, and destroys it through the toolkit's window manager.
    void ReleaseTree(CEGUI::Window* previous);

    CEGUI::Window* rootWindow_ = nullptr;
    // Every gadget made so far that still lives.
    std::vector<std::weak_ptr<GuiGadget>> gadgets_;
};

}  // namespace nevo::modules
