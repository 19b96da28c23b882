#pragma once
// Which OpenGL context is current on this thread, so that GPU objects are only made and deleted in it.
// Fonts and the text renderer check it before calling OpenGL.

namespace nevo::draw::internal {

// The current context's window handle, or null (also before the window system started or after it ended).
const void* CurrentContext();

}  // namespace nevo::draw::internal
