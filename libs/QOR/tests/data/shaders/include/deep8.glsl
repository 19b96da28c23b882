#include "include/deep9.glsl"
