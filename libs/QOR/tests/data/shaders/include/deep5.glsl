#include "include/deep6.glsl"
