#version 440
// A band whose two ends fade out: fully clear at the left and right edges, whole from `fadeIn`
// of the width on and up to `fadeOut`, straight ramps between.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float fadeIn;
    float fadeOut;
};

layout(binding = 1) uniform sampler2D source;

void main() {
    float x = qt_TexCoord0.x;
    float weight = clamp(x / fadeIn, 0.0, 1.0) * clamp((1.0 - x) / (1.0 - fadeOut), 0.0, 1.0);
    fragColor = texture(source, qt_TexCoord0) * weight * qt_Opacity;
}
