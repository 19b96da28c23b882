#include "include/deep8.glsl"
