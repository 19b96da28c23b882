#version 330 core
// Resolves a multisampled colour attachment bound on unit 0 by averaging its samples.
uniform sampler2DMS source;
out vec4 color;

void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < _SAMPLES_; ++i) {
        sum += texelFetch(source, ivec2(gl_FragCoord.xy), i);
    }
    color = sum / float(_SAMPLES_);
}
