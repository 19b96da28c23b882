#pragma once
// Reads a look file (JSON under the root key "nevo") into the window, general and view records that the
// engine copies into its parts at start-up. The file is outside input: bad values are logged and skipped.

#include <memory>
#include <string>
#include <vector>

#include "NEVO/GeneralLook.h"
#include "NEVO/ViewareaLook.h"
#include "NEVO/WindowLook.h"
#include "nevo_export.h"

struct json_t;

namespace nevo {

class NEVO_EXPORT LookParser {
public:
    // At most this many views are taken from a look, as many as the render system draws.
    static constexpr std::size_t MAX_VIEWS = 16;

    // Throws std::runtime_error after logging why when the file cannot be read, has no "nevo" object
    // or no "version" text, or holds a malformed composite text.
    explicit LookParser(const std::string& path);
    ~LookParser();
    LookParser(const LookParser&) = delete;
    LookParser& operator=(const LookParser&) = delete;

    WindowLook& GetWindowLook() { return window_; }
    bool& IsOptionsEnabled() { return optionsEnabled_; }
    std::vector<ViewareaLook>& GetViewareaLooks() { return views_; }
    GeneralLook& GetGeneralLook() { return general_; }

private:
    struct JsonRelease {
        void operator()(json_t* json) const;
    };

    void ReadWindowLook();
    void ReadOptionsEnabled();
    void ReadViewareaLooks();
    void ReadGeneralLook();

    std::unique_ptr<json_t, JsonRelease> document_;
    json_t* nevo_ = nullptr;
    std::vector<ViewareaLook> views_;
    bool optionsEnabled_ = true;
    WindowLook window_;
    GeneralLook general_;
};

}  // namespace nevo
