#include "include/ping.glsl"
