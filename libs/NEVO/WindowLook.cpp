/*
 * Builds the default window caption from a fixed version string.
 */
#include "NEVO/WindowLook.h"

#include "Utils/Version.h"

namespace nevo {

std::string WindowLook::DefaultCaption() { return "NEVO v" + utils::Version("0.7.0").ToString(); }

}  // namespace nevo
