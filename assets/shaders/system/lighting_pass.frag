#version 450 core
// Deferred lighting: lights every sample of the geometry buffer with the lights of its scene and writes
// the lit colour into the combined buffer. Runs once per sample when the buffers hold _SHADER_SAMPLES_
// above 1, once per pixel otherwise.
//
// Geometry buffer, one attachment per texture unit:
//   0 world position (xyz) and shininess (w), negative for metals
//   1 world normal (xyz) and specular (w)
//   2 colour (rgb, 0..255) and lighting code (a): 0 unlit, 1 + scene index lit by that scene's lights
//   4 shadow mask: 1 in light, 0 in the shadow of the scene's shadow-casting light

#include "common/interface.glsl"

// With one sample per pixel the buffers are plain textures, read at level 0 by the same texelFetch,
// and the shader runs once per pixel: reading gl_SampleID would turn on per-sample shading, which costs
// a software rasteriser a good share of the pass for nothing.
#if _SHADER_SAMPLES_ > 1
#define GBUFFER sampler2DMS
#define UGBUFFER usampler2DMS
#define SAMPLE gl_SampleID
#else
#define GBUFFER sampler2D
#define UGBUFFER usampler2D
#define SAMPLE 0
#endif

layout(binding = 0) uniform GBUFFER positionsShininess;
layout(binding = 1) uniform GBUFFER normalsSpecular;
layout(binding = 2) uniform UGBUFFER colorsLighting;
layout(binding = 4) uniform GBUFFER shadowMask;
layout(location = 12) uniform uvec2 resolution;

layout(location = 0) out vec4 outColor;

// Each light adds its parameter as ambient share of the surface colour, plus Lambert diffuse and
// Blinn-Phong specular; lights that cast shadows add only the ambient share in shadow. A metal's
// highlight takes the surface colour instead of the light's white, and its diffuse share drops.
const float METAL_DIFFUSE_SHARE = 0.25;

vec3 Shade(uint scene, vec3 base, vec3 position, vec3 normal, float specular, float shininess, float mask) {
    bool metallic = shininess < 0.0;
    shininess = abs(shininess);
    vec3 highlightColor = metallic ? base : vec3(1.0);
    float diffuseShare = metallic ? METAL_DIFFUSE_SHARE : 1.0;
    mat4 cameraToWorld = cameras[scene].inverse;
    vec3 eye = cameraToWorld[3].xyz;
    vec3 toEye = normalize(eye - position);
    // Surfaces are lit from the side they are seen from.
    if (dot(normal, toEye) < 0.0) {
        normal = -normal;
    }
    vec3 lit = vec3(0.0);
    bool anyLight = false;
    for (int slot = 0; slot < 4; ++slot) {
        int index = scenes[scene].lightIndices[slot];
        if (index < 0) {
            break;
        }
        if (index >= 16) {
            continue;
        }
        anyLight = true;
        vec4 source = lights[index].position;
        if (lights[index].cameraRelative > 0.5) {
            source = cameraToWorld * source;
        }
        // A direction says where the light travels to; a position where it comes from.
        vec3 toLight = source.w == 0.0 ? -source.xyz : source.xyz - position;
        toLight = length(toLight) > 0.0 ? normalize(toLight) : toEye;
        float diffuse = max(dot(normal, toLight), 0.0);
        vec3 halfway = normalize(toLight + toEye);
        float highlight = diffuse > 0.0 ? specular * pow(max(dot(normal, halfway), 0.0), max(shininess, 1.0)) : 0.0;
        float visible = lights[index].castsShadow != 0u ? mask : 1.0;
        lit += lights[index].color *
               (lights[index].parameter * base + visible * (diffuseShare * diffuse * base + highlight * highlightColor));
    }
    // A scene without lights shows its colours as they are.
    return anyLight ? lit : base;
}

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    uvec4 colorCode = texelFetch(colorsLighting, pixel, SAMPLE);
    vec3 base = vec3(colorCode.rgb) / 255.0;
    vec4 normalSpecular = texelFetch(normalsSpecular, pixel, SAMPLE);
    if (colorCode.a == 0u || dot(normalSpecular.xyz, normalSpecular.xyz) == 0.0) {
        outColor = vec4(base, 1.0);
        return;
    }
    uint scene = min(colorCode.a - 1u, 15u);
    vec4 positionShininess = texelFetch(positionsShininess, pixel, SAMPLE);
    float mask = texelFetch(shadowMask, pixel, SAMPLE).r;
    vec3 lit = Shade(scene, base, positionShininess.xyz, normalize(normalSpecular.xyz), normalSpecular.w,
                     positionShininess.w, mask);
    outColor = vec4(clamp(lit, 0.0, 1.0), 1.0);
}
