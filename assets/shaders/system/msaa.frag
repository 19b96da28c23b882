#version 450 core
// Resolves the combined buffer: the average of the _SHADER_SAMPLES_ samples of every pixel.

// One sample per pixel comes in a plain texture (read at level 0): the pass is then a copy.
#if _SHADER_SAMPLES_ > 1
layout(binding = 0) uniform sampler2DMS source;
#else
layout(binding = 0) uniform sampler2D source;
#endif
layout(location = 12) uniform uvec2 resolution;

layout(location = 0) out vec4 outColor;

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < _SHADER_SAMPLES_; ++i) {
        sum += texelFetch(source, pixel, i).rgb;
    }
    outColor = vec4(sum / float(_SHADER_SAMPLES_), 1.0);
}
