// Reads the define COLOR, so includes must be spliced before defines are applied.
vec4 IncludedColor() { return COLOR; }
