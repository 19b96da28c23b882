#include "NEVO_DRAW/src/internal/Context.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace nevo::draw::internal {

const void* CurrentContext() {
    // Before glfwInit and after glfwTerminate GLFW answers null.
    return glfwGetCurrentContext();
}

}  // namespace nevo::draw::internal
