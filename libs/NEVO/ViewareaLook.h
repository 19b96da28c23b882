#pragma once
// One view of the window as a look record: placement, display switches, camera and resource looks. Look
// files give them, and each view's current look is stored in "viewareas.bin" (version 3; version 2 is read).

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
    // Version 3 has the bytes of version 2; only the meaning of its resource looks grew (see
    // namesHiddenResources). A build that knows only version 2 refuses a version 3 record whole and starts
    // from its look; this build reads both.
    static constexpr int VERSION = 3;
    static constexpr int NAMES_SHOWN_ONLY_VERSION = 2;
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
    // Whether resourceLooks name every resource the view has met, those it does not show with NO_ROLE,
    // so that a resource they do not name is one the view has never met. True for a view's own look and
    // for version 3 records; a version 2 record named the shown resources only, so there a resource it
    // does not name may be one the user hid.
    bool namesHiddenResources = true;
    // In memory only: the binary form does not carry them.
    bool cameraAnimatorEnabled = true;
    bool settingsEnabled = true;

    // Resources this view's record has never met take the role the look gives them (shown, picked, with
    // or without panel and selection); what the record holds for the resources it knows, hidden ones
    // included, is kept, and so is its pick: the look's pick applies only when the record picks nothing.
    // A record that does not name its hidden resources leaves every unnamed one as it is, unless it names
    // none of the look's resources at all.
    void AdoptUnmetResources(const ViewareaLook& look);

    // False for a version other than 2 or 3, a damaged resource look or camera look, or a stream that ends early;
    // the record may then be partly filled and is to be discarded.
    bool Import(std::istream& stream) override;
    void Export(std::ostream& stream) override;
};

}  // namespace nevo
