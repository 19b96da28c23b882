#pragma once
// The toolkit's logger while the GUI system runs: its errors and warnings go to the system log under
// the caller "CEGUI", everything else is dropped. Made once, before the toolkit starts, and kept.

#include <CEGUI/Logger.h>

#include "DAXO/src/GuiSystem.h"

namespace daxo {

class GuiSystem::LoggerProxy : public CEGUI::Logger {
public:
    // Becomes the toolkit's logger (the base registers itself).
    LoggerProxy() = default;
    ~LoggerProxy() override;

    void logEvent(const CEGUI::String& message, CEGUI::LoggingLevel level) override;
    // The system log has its own handlers; no file is written.
    void setLogFilename(const CEGUI::String& filename, bool append) override;
};

}  // namespace daxo
