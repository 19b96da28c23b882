#version 450 core
// Image texels into the geometry buffer, unlit: hidden channels dropped (a hidden alpha is opaque),
// then multiplier and offset per channel. The program flag shows the result as grey (its luminance).
// The geometry buffer keeps no alpha: a texel is written over black by its alpha.

layout(binding = 0) uniform sampler2D image;
layout(location = 15) uniform bvec4 channels;
layout(location = 16) uniform vec4 colorOffset;
layout(location = 17) uniform vec4 colorMultiplier;
layout(location = 18) uniform uint programFlag;

layout(location = 0) in vec2 texCoord;

layout(location = 0) out vec4 outPositionShininess;
layout(location = 1) out vec4 outNormalSpecular;
layout(location = 2) out uvec4 outColorLighting;
layout(location = 3) out uint outLabel;
layout(location = 4) out float outShadowMask;

void main() {
    vec4 texel = texture(image, texCoord);
    vec4 shown = mix(vec4(0.0, 0.0, 0.0, 1.0), texel, vec4(channels));
    shown = shown * colorMultiplier + colorOffset;
    if (programFlag != 0u) {
        shown.rgb = vec3(dot(shown.rgb, vec3(0.2126, 0.7152, 0.0722)));
    }
    vec3 color = clamp(shown.rgb, 0.0, 1.0) * clamp(shown.a, 0.0, 1.0);
    outPositionShininess = vec4(0.0);
    outNormalSpecular = vec4(0.0);
    outColorLighting = uvec4(uvec3(round(color * 255.0)), 0u);
    outLabel = 0u;
    outShadowMask = 1.0;
}
