#pragma once
// Anything that writes its fields to a byte stream and reads them back: the look records and the
// settings files of the framework.

#include <istream>
#include <ostream>

#include "nevo_export.h"

namespace nevo {

class NEVO_EXPORT Exportable {
public:
    virtual ~Exportable() = default;

    // Reads the fields written by Export; false when the stream does not hold this record.
    virtual bool Import(std::istream& stream);
    virtual void Export(std::ostream& stream);
};

}  // namespace nevo
