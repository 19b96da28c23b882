#include "include/self.glsl"
