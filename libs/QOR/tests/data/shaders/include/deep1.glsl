#include "include/deep2.glsl"
