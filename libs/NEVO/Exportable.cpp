/*
 * A record without fields: import accepts any stream, export writes nothing.
 */
#include "NEVO/Exportable.h"

namespace nevo {

bool Exportable::Import(std::istream&) { return true; }

void Exportable::Export(std::ostream&) {}

}  // namespace nevo
