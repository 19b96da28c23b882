#pragma once
// The platform message box of start-up errors and warnings, through a replaceable handler.
// The engine reports start-up problems here; tests install a recorder, hosts may show a dialog.

#include <functional>
#include <string>

#include "nevo_export.h"

namespace nevo {

enum class MessageBoxIcon { Error, Warning };

// Called synchronously on the calling thread; it must return without waiting for a user, and it may
// run before any window exists.
using MessageBoxHandler = std::function<void(MessageBoxIcon icon, const std::string& text, const std::string& caption)>;

// Installs the handler and returns the previous one; an empty handler restores the default, which
// writes the caption and the text to standard error (not through the log).
NEVO_EXPORT MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

NEVO_EXPORT void ShowErrorBox(const std::string& text, const std::string& caption);
NEVO_EXPORT void ShowWarningBox(const std::string& text, const std::string& caption);

}  // namespace nevo
