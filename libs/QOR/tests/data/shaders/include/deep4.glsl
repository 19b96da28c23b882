#include "include/deep5.glsl"
