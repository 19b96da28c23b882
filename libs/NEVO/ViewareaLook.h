#pragma once
// One view of the window as a look record: placement, display switches, camera and resource looks. Look
// files give them, and each view's current look is stored in "viewareas.bin" (version 2).

#include <cstdint>
#include <vector>

#include "NEVO/CameraLook.h"
#include "NEVO/Composite.h"
#include "NEVO/Exportable.h"
#include "NEVO/ResourceLook.h"
#include "nevo_export.h"

namespace nevo {

class NEVO_EXPORT ViewareaLook : public Exportable {
public:
    static constexpr int VERSION = 2;
    // Grid modes.
    static constexpr std::int32_t GRID_NONE = 0;
    static constexpr std::int32_t GRID_XY = 1;
    static constexpr std::int32_t GRID_YZ = 2;
    static constexpr std::int32_t GRID_ZX = 3;

    CompositePosition position;
    CompositeSize size;
    bool axesVisible = true;
    std::int32_t gridMode = GRID_NONE;
    float gridUnits = 1.0f;
    bool sidebarEnabled = true;
    bool sidebarVisible = true;
    float nearDistance = 0.001f;
    float farDistance = 20.0f;
    CameraLook camera;
    std::vector<ResourceLook> resourceLooks;
    // In memory only: the binary form does not carry them.
    bool cameraAnimatorEnabled = true;
    bool settingsEnabled = true;

    // False for another version, a damaged resource look or camera look, or a stream that ends early;
    // the record may then be partly filled and is to be discarded.
    bool Import(std::istream& stream) override;
    void Export(std::ostream& stream) override;
};

}  // namespace nevo
