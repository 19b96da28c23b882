#include "include/deep3.glsl"
