/*
 * Routes error and warning boxes through one process-wide handler, which starts as a writer to
 * standard error and can be swapped at run time.
 */
#include "NEVO/MessageBox.h"

#include <iostream>
#include <utility>

namespace nevo {
namespace {

void WriteToStandardError(MessageBoxIcon icon, const std::string& text, const std::string& caption) {
    std::cerr << (icon == MessageBoxIcon::Error ? "[error] " : "[warning] ") << caption << ": " << text << std::endl;
}

// A function-local static is built on first use, so a box shown during another file's static
// initialisation still finds a handler.
MessageBoxHandler& CurrentHandler() {
    static MessageBoxHandler handler = WriteToStandardError;
    return handler;
}

void Show(MessageBoxIcon icon, const std::string& text, const std::string& caption) {
    // A copy: the handler may install another one while it runs.
    const MessageBoxHandler handler = CurrentHandler();
    handler(icon, text, caption);
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    // Moving out leaves the stored handler unspecified, so the next line must always assign one;
    // it is never left empty for Show to call.
    MessageBoxHandler previous = std::move(CurrentHandler());
    CurrentHandler() = handler ? std::move(handler) : MessageBoxHandler(WriteToStandardError);
    return previous;
}

void ShowErrorBox(const std::string& text, const std::string& caption) {
    Show(MessageBoxIcon::Error, text, caption);
}

void ShowWarningBox(const std::string& text, const std::string& caption) {
    Show(MessageBoxIcon::Warning, text, caption);
}

}  // namespace nevo
