#version 450 core
// Fast approximate anti-aliasing of the finished image: where the luminance of a pixel's neighbourhood
// shows an edge, the pixel is blended along the edge. Flat areas pass unchanged.

layout(binding = 0) uniform sampler2D source;
layout(location = 12) uniform uvec2 resolution;

layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 outColor;

const float EDGE_THRESHOLD = 0.125;
const float EDGE_THRESHOLD_MIN = 0.0312;
const float REDUCE_MUL = 1.0 / 8.0;
const float REDUCE_MIN = 1.0 / 128.0;
const float SPAN_MAX = 8.0;

float Luma(vec3 color) {
    return dot(color, vec3(0.299, 0.587, 0.114));
}

vec3 Sample(vec2 uv) {
    return texture(source, uv).rgb;
}

void main() {
    vec2 texel = 1.0 / vec2(max(resolution, uvec2(1u)));
    vec2 uv = gl_FragCoord.xy * texel;
    vec3 middle = texelFetch(source, ivec2(gl_FragCoord.xy), 0).rgb;
    float lumaM = Luma(middle);
    float lumaN = Luma(Sample(uv + vec2(0.0, 1.0) * texel));
    float lumaS = Luma(Sample(uv + vec2(0.0, -1.0) * texel));
    float lumaE = Luma(Sample(uv + vec2(1.0, 0.0) * texel));
    float lumaW = Luma(Sample(uv + vec2(-1.0, 0.0) * texel));
    float lumaMin = min(lumaM, min(min(lumaN, lumaS), min(lumaE, lumaW)));
    float lumaMax = max(lumaM, max(max(lumaN, lumaS), max(lumaE, lumaW)));
    if (lumaMax - lumaMin < max(EDGE_THRESHOLD_MIN, lumaMax * EDGE_THRESHOLD)) {
        outColor = vec4(middle, 1.0);
        return;
    }

    // The blend runs along the edge, perpendicular to the luminance gradient of the four direct
    // neighbours (diagonal neighbours would turn the pixels beside a line crossing into false edges).
    vec2 direction = vec2(-(lumaN - lumaS), lumaE - lumaW);
    float reduce = max((lumaN + lumaS + lumaE + lumaW) * 0.25 * REDUCE_MUL, REDUCE_MIN);
    float scale = 1.0 / (min(abs(direction.x), abs(direction.y)) + reduce);
    direction = clamp(direction * scale, vec2(-SPAN_MAX), vec2(SPAN_MAX)) * texel;

    vec3 near = 0.5 * (Sample(uv + direction * (1.0 / 3.0 - 0.5)) + Sample(uv + direction * (2.0 / 3.0 - 0.5)));
    vec3 far = near * 0.5 + 0.25 * (Sample(uv - direction * 0.5) + Sample(uv + direction * 0.5));
    float lumaFar = Luma(far);
    // The wide blend is kept only when it stays within the neighbourhood's range.
    outColor = vec4((lumaFar < lumaMin || lumaFar > lumaMax) ? near : far, 1.0);
}
