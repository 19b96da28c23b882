#include "QOR/internal/GlfwSession.h"

#include <iomanip>
#include <sstream>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "Utils/Log.h"

namespace qor::internal {

namespace {

// Windows live on the thread that owns their contexts, so these need no lock.
int users = 0;
// A query's hold, which the next window takes over.
bool held = false;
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

// The reason a start fails is the caller's one message: GLFW's own report of it is only remembered.
bool Start() {
    glfwSetErrorCallback(OnGlfwError);
    const bool wasMuted = muted;
    muted = true;
    const bool started = glfwInit() == GLFW_TRUE;
    muted = wasMuted;
    return started;
}

}  // namespace

bool GlfwSession::Acquire() {
    if (held) {
        held = false;
        return true;
    }
    if (users == 0 && !Start()) {
        return false;
    }
    ++users;
    return true;
}

bool GlfwSession::Hold() {
    if (users > 0) {
        return true;
    }
    if (!Start()) {
        return false;
    }
    users = 1;
    held = true;
    return true;
}

void GlfwSession::Release() {
    if (users > 0 && --users == 0) {
        glfwTerminate();
    }
}

void GlfwSession::MuteErrors(bool mute) {
    muted = mute;
}

std::string GlfwSession::LastError() {
    return lastError;
}

bool GlfwSession::IsInitialised() {
    return users > 0;
}

}  // namespace qor::internal
