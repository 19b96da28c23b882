#pragma once
// Presenter of a built-in geometry in one view: draws the resource's renderer with its own style, keeps
// the style in its state file and builds the settings panel. Base of the mesh gadget.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "NEVO/Gadget.h"
#include "NEVO_DRAW/src/GeometryRenderer.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "nevo_export.h"

namespace nevo {

class GuiGenerator;

namespace gui {
class Checkbox;
class Droplist;
}  // namespace gui

namespace modules {

class NEVO_EXPORT GeometryGadget : public Gadget {
public:
    // A style of its own with the defaults; matcap index 5.
    GeometryGadget(const Resource* resource, const std::shared_ptr<draw::GeometryRenderer>& renderer);
    // Draws with the given style, shared with the caller.
    GeometryGadget(const Resource* resource, const std::shared_ptr<draw::GeometryRenderer>& renderer,
                   const std::shared_ptr<draw::GeometryStyle>& style);
    // Copies share the renderer and the style.
    GeometryGadget(const GeometryGadget&) = default;
    GeometryGadget(GeometryGadget&&) = default;
    ~GeometryGadget() override;

    // Reads the state file, then puts the renderer with this gadget's style into the view's scene.
    void Initialize() override;
    void GenerateGui(GuiGenerator& generator) override;

    // This class's level of the state file, after the base gadget's: the style stream (no textures), the
    // version 1 and the matcap index as i32. Reading stops at the first item that fails; what was read
    // before it stays.
    bool ReadFromStream(std::istream& stream) override;
    void WriteToStream(std::ostream& stream) const override;

protected:
    std::shared_ptr<draw::GeometryStyle> GetStyle() const { return style; }

    void AddGuiRenderMode(GuiGenerator& generator);
    void AddGuiWireParameters(GuiGenerator& generator);
    void AddGuiMaterialOptions(GuiGenerator& generator);
    void AddGuiCullBackFacning(GuiGenerator& generator);
    void AddGuiColorSource(GuiGenerator& generator);
    void AddGuiDisplayNormals(GuiGenerator& generator);

private:
    void AddGuiMatcapSelector(GuiGenerator& generator);
    // Puts the matcap file of matcapIndex into the style, none when the directory lists no matcap.
    void LoadMatcapSampler();
    // The matcap directory's files, listed once: the selector and every load index the same listing.
    const std::vector<std::string>& MatcapFiles();
    // Moves matcapIndex into a list of that many matcaps (logged when a stored index lay outside);
    // whether it moved.
    bool KeepMatcapIndexIn(std::size_t count);
    // The user picked another matcap: load it and store the choice at once.
    void OnMatcapChosen();

    // The matcap shown in the selector; follows every change of it, so the state file never has to read
    // a selector whose panel may be gone. First, where it fills the end of the base gadget.
    static constexpr std::int32_t DEFAULT_MATCAP_INDEX = 5;
    std::int32_t matcapIndex = DEFAULT_MATCAP_INDEX;
    std::shared_ptr<draw::GeometryRenderer> renderer;
    std::shared_ptr<const std::vector<std::string>> matcapFiles;
    std::shared_ptr<draw::GeometryStyle> style;
    gui::Checkbox* useMatcapCheckbox = nullptr;
    gui::Droplist* matcapSelector = nullptr;
};

}  // namespace modules
}  // namespace nevo
