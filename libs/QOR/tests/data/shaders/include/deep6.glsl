#include "include/deep7.glsl"
