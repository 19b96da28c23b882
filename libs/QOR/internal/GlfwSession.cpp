#include "QOR/internal/GlfwSession.h"

#include <iomanip>
#include <sstream>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "Utils/Log.h"

namespace qor::internal {

namespace {

// Windows live on the thread that owns their contexts, so these need no lock.
bool started = false;
bool muted = false;
std::string lastError;

void OnGlfwError(int code, const char* description) {
    std::ostringstream text;
    text << (description ? description : "unknown error") << " (GLFW error 0x" << std::hex << code << ")";
    lastError = text.str();
    if (!muted) {
        ulog::Fail(lastError, "GLFW");
    }
}

}  // namespace

bool GlfwSession::Start() {
    if (started) {
        return true;
    }
    // The reason a start fails is the caller's one message: GLFW's own report of it is only remembered.
    glfwSetErrorCallback(OnGlfwError);
    const bool wasMuted = muted;
    muted = true;
    started = glfwInit() == GLFW_TRUE;
    muted = wasMuted;
    return started;
}

void GlfwSession::MuteErrors(bool mute) {
    muted = mute;
}

std::string GlfwSession::LastError() {
    return lastError;
}

bool GlfwSession::IsInitialised() {
    return started;
}

}  // namespace qor::internal
