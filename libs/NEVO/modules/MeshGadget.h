#pragma once
// Presenter of a mesh in one view: the geometry gadget's style, state and panel sections, with mesh
// information, the material's textures and a colour source of its own (vertex colours, float mapping).

#include <memory>

#include <glm/vec3.hpp>

#include "NEVO/modules/GeometryGadget.h"
#include "NEVO/modules/MeshResource.h"
#include "nevo_export.h"

namespace nevo::modules {

class NEVO_EXPORT MeshGadget : public GeometryGadget {
public:
    // Loads the material's albedo and normal-map files into this view's style (context current) and
    // starts the style in the file's colours: its texture, else its vertex colours, on its diffuse colour.
    explicit MeshGadget(const MeshResource* resource);
    MeshGadget(const MeshGadget&) = default;
    MeshGadget(MeshGadget&&) = default;
    ~MeshGadget() override;

    // The geometry gadget's start, then the colour source the stored style draws with is made one the
    // panel offers and the renderer can serve.
    void Initialize() override;
    void GenerateGui(GuiGenerator& generator) override;
    // The centre of the vertices, seen from the centre plus (1, 1, 1).
    bool FocusCamera(glm::vec3& lookAt, glm::vec3& cameraPosition) const override;

protected:
    void AddGuiMeshSolorSource(GuiGenerator& generator);
    void AddGuiPanelColoring(GuiGenerator& generator);
    void AddGuiPanelFloatMapping(GuiGenerator& generator);

private:
    // Applies the drop-down's choice to the style (and the renderer's colours), then stores it.
    void OnColorSourceChange();
    void UpdateColors() const;
    void UpdateDataMapping() const;
    // The style's colours before any stored choice: those the mesh's file gives.
    void ChooseFirstColors();
    // The drop-down entry that shows what the style draws with, or Material when none does.
    void RestoreColorSource();

    const MeshResource* resource;
    int colorSource = 0;
    int coloringOption = 0;
    int dataOption = 0;
    float rangeCorrection = 1.0f;
    int colorMap = 5;
};

}  // namespace nevo::modules
