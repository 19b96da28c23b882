#version 450 core
// Fast approximate anti-aliasing of the finished image: where the luminance of a pixel's neighbourhood
// shows an edge, the pixel is blended with its neighbours along the edge. Flat areas and straight
// lines along the pixel grid pass unchanged.

layout(binding = 0) uniform sampler2D source;
layout(location = 12) uniform uvec2 resolution;

layout(location = 0) out vec4 outColor;

const float EDGE_THRESHOLD = 0.125;
const float EDGE_THRESHOLD_MIN = 0.0312;

float Luma(vec3 color) {
    return dot(color, vec3(0.299, 0.587, 0.114));
}

vec3 Fetch(ivec2 pixel) {
    ivec2 last = ivec2(max(resolution, uvec2(1u))) - 1;
    return texelFetch(source, clamp(pixel, ivec2(0), last), 0).rgb;
}

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec3 middle = Fetch(pixel);
    float lumaM = Luma(middle);
    float lumaN = Luma(Fetch(pixel + ivec2(0, 1)));
    float lumaS = Luma(Fetch(pixel + ivec2(0, -1)));
    float lumaE = Luma(Fetch(pixel + ivec2(1, 0)));
    float lumaW = Luma(Fetch(pixel + ivec2(-1, 0)));
    float lumaMin = min(lumaM, min(min(lumaN, lumaS), min(lumaE, lumaW)));
    float lumaMax = max(lumaM, max(max(lumaN, lumaS), max(lumaE, lumaW)));
    if (lumaMax - lumaMin < max(EDGE_THRESHOLD_MIN, lumaMax * EDGE_THRESHOLD)) {
        outColor = vec4(middle, 1.0);
        return;
    }

    // Which way the edge runs: the direction with the smaller second derivative of luminance. A thin
    // line is found by its curvature, which a plain gradient misses (both sides of it are alike).
    float lumaNW = Luma(Fetch(pixel + ivec2(-1, 1)));
    float lumaNE = Luma(Fetch(pixel + ivec2(1, 1)));
    float lumaSW = Luma(Fetch(pixel + ivec2(-1, -1)));
    float lumaSE = Luma(Fetch(pixel + ivec2(1, -1)));
    float acrossVertically = abs(lumaN + lumaS - 2.0 * lumaM) * 2.0 + abs(lumaNW + lumaSW - 2.0 * lumaW) +
                             abs(lumaNE + lumaSE - 2.0 * lumaE);
    float acrossHorizontally = abs(lumaE + lumaW - 2.0 * lumaM) * 2.0 + abs(lumaNW + lumaNE - 2.0 * lumaN) +
                               abs(lumaSW + lumaSE - 2.0 * lumaS);
    ivec2 along = acrossVertically >= acrossHorizontally ? ivec2(1, 0) : ivec2(0, 1);

    // Steps of a slanted edge are spread over the pixels beside them along the edge.
    vec3 blended = (2.0 * middle + Fetch(pixel - along) + Fetch(pixel + along) +
                    0.5 * (Fetch(pixel - 2 * along) + Fetch(pixel + 2 * along))) / 5.0;
    outColor = vec4(blended, 1.0);
}
