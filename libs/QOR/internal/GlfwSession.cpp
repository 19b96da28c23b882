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

bool GlfwSession::Acquire() {
    if (users == 0) {
        glfwSetErrorCallback(OnGlfwError);
        if (glfwInit() != GLFW_TRUE) {
            return false;
        }
    }
    ++users;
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
