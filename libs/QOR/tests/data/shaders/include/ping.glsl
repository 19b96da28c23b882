#include "include/pong.glsl"
