#pragma once
// How one resource is treated in one view: shown permanently or picked at start, with or without its
// settings panel and selection. Part of a view look, of look files and of "viewareas.bin".

#include <cstdint>

#include "NEVO/Exportable.h"
#include "NEVO/ResourceId.h"
#include "nevo_export.h"

namespace nevo {

class NEVO_EXPORT ResourceLook : public Exportable {
public:
    static constexpr int VERSION = 0;
    // Display modes.
    static constexpr std::uint8_t NO_ROLE = 0;
    static constexpr std::uint8_t AUTO_SELECT = 1;
    static constexpr std::uint8_t PERMANENT = 2;

    ResourceId id;
    std::uint8_t displayMode = NO_ROLE;
    bool guiEnabled = true;
    bool selectEnabled = true;

    // False for another version, a damaged id text or a stream that ends early.
    bool Import(std::istream& stream) override;
    void Export(std::ostream& stream) override;
};

}  // namespace nevo
