#include "include/deep4.glsl"
