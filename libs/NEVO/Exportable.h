#pragma once
// Anything that writes its fields to a byte stream and reads them back.
// Settings files (nevo::FileStorage) and the look records are Exportables.

#include <istream>
#include <ostream>

#include "nevo_export.h"

namespace nevo {

class NEVO_EXPORT Exportable {
public:
    virtual ~Exportable() = default;
    // The base reads nothing and succeeds.
    virtual bool Import(std::istream& stream);
    // The base writes nothing.
    virtual void Export(std::ostream& stream);
};

}  // namespace nevo
