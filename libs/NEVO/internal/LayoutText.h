#pragma once
// Loading the framework's toolkit layouts from text: embedded layouts and asset files. The panels, the
// view-area options and the screenshot dialog build their windows with it.

#include <string>

#include "nevo_export.h"

namespace CEGUI {
class Window;
}

namespace nevo::internal {

// The file's whole text; "" when it cannot be read or is not a regular file (a FIFO would block).
NEVO_EXPORT std::string ReadTextFile(const std::string& path);

// The window tree of the layout text, loaded through the toolkit's window manager under the "C" locale
// (the toolkit reads numbers such as "0.1" with the C library, which follows the host's locale); the
// host's locale is restored afterwards. The toolkit's exception for a text it cannot load leaves here.
CEGUI::Window* LoadLayoutText(const std::string& text);

// An embedded layout loaded once per running toolkit, for its users to deep-clone. The toolkit destroys
// the template when it ends, which forgets it here, so that a later toolkit loads its own (and a new
// window at the same address is never taken for it). Kept in a static object; host thread.
class LayoutTemplate {
public:
    explicit LayoutTemplate(const char* text) : text_(text) {}
    LayoutTemplate(const LayoutTemplate&) = delete;
    LayoutTemplate& operator=(const LayoutTemplate&) = delete;

    // Whether the running toolkit holds the template already.
    bool IsLoaded() const;
    // The template, loaded first when the running toolkit has none.
    CEGUI::Window* Get();

private:
    const char* text_;
    CEGUI::Window* window_ = nullptr;
};

}  // namespace nevo::internal
