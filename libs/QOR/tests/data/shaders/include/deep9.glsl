vec4 IncludedColor() { return vec4(0.5); }
