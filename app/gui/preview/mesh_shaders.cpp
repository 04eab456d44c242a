// The preview's shader sources (mesh_shaders.h).
#include "mesh_shaders.h"

#include <QString>
#include <iterator>

namespace qmc::gui {

namespace {

// Each source below lacks a version line, so this goes first. OpenGL ES also needs default
// precisions, which a fragment shader must state for float.
QByteArray header(bool openGLES) {
    return openGLES ? QByteArrayLiteral("#version 300 es\nprecision highp float;\nprecision highp int;\n")
                    : QByteArrayLiteral("#version 330 core\n");
}

// The attribute locations are fixed in the source, so the vertex buffers must be bound to these
// same numbers 0 to 4.
const char* const kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv1;
layout(location = 3) in vec2 aUv2;
layout(location = 4) in float aValue;

uniform mat4 uView;
uniform mat4 uProjection;

out vec3 vViewPosition;
out vec3 vNormal;
out vec2 vUv1;
out vec2 vUv2;
out float vValue;

void main() {
    vec4 p = uView * vec4(aPosition, 1.0);
    vViewPosition = p.xyz;
    vNormal = mat3(uView) * aNormal;
    vUv1 = aUv1;
    vUv2 = aUv2;
    vValue = aValue;
    gl_Position = uProjection * p;
}
)";

// In main below, uMode 0 shows the texture or the diffuse colour, 1 the diffuse colour, 2 a
// checker of UV set 2 with 8 cells per unit, 3 heat() of the value, and any other mode fades grey
// to orange. uLines draws everything near black.
const char* const kFragmentShader = R"(
in vec3 vViewPosition;
in vec3 vNormal;
in vec2 vUv1;
in vec2 vUv2;
in float vValue;

uniform int uMode;
uniform int uHasTexture;
uniform int uLines;
uniform vec3 uDiffuse;
uniform sampler2D uTexture;

out vec4 fragColour;
)";

// After heat(), made from kHeatStops.
const char* const kFragmentShaderMain = R"(
void main() {
    if (uLines != 0) {
        fragColour = vec4(0.05, 0.05, 0.05, 1.0);
        return;
    }
    // A corner without a normal of its own gets the face's (worked out
    // outside the choice: derivatives need every fragment to take them).
    vec3 face = cross(dFdx(vViewPosition), dFdy(vViewPosition));
    vec3 n = length(vNormal) > 0.01 ? normalize(vNormal) : normalize(face);
    float light = 0.4 + 0.6 * abs(dot(n, normalize(-vViewPosition)));

    vec3 base;
    if (uMode == 0) {
        base = uHasTexture != 0 ? texture(uTexture, vUv1).rgb : uDiffuse;
    } else if (uMode == 1) {
        base = uDiffuse;
    } else if (uMode == 2) {
        vec2 cell = floor(vUv2 * 8.0);
        base = mod(cell.x + cell.y, 2.0) < 1.0 ? vec3(0.92) : vec3(0.35);
    } else if (uMode == 3) {
        base = heat(vValue);
    } else {
        base = mix(vec3(0.6), vec3(1.0, 0.45, 0.0), clamp(vValue, 0.0, 1.0));
    }
    fragColour = vec4(clamp(base, 0.0, 1.0) * light, 1.0);
}
)";

// vec3 heat(float w): the colour of weight w, from the stops of the
// legend, straight lines between them.
QByteArray heatFunction() {
    // The 'f' format with three decimals always writes a decimal point (0.5 becomes "0.500"),
    // which GLSL ES needs because it never converts an int literal to float.
    const auto colour = [](const HeatStop& s) {
        return QStringLiteral("vec3(%1, %2, %3)").arg(s.red, 0, 'f', 3).arg(s.green, 0, 'f', 3).arg(s.blue, 0, 'f', 3);
    };
    QString f = QStringLiteral("\nvec3 heat(float w) {\n    w = clamp(w, 0.0, 1.0);\n");
    // Each pair of neighbouring stops gives one straight segment, tested in rising order of the
    // stops.
    for (std::size_t i = 1; i < std::size(kHeatStops); ++i) {
        const HeatStop& from = kHeatStops[i - 1];
        const HeatStop& to = kHeatStops[i];
        const QString mix = QStringLiteral("mix(%1, %2, (w - %3) / %4)")
                                .arg(colour(from), colour(to))
                                .arg(from.at, 0, 'f', 3)
                                .arg(to.at - from.at, 0, 'f', 3);
        // Every segment but the last returns only below its upper stop. The last returns
        // unconditionally, so every clamped w ends in a return.
        if (i + 1 < std::size(kHeatStops))
            f += QStringLiteral("    if (w < %1) return %2;\n").arg(to.at, 0, 'f', 3).arg(mix);
        else
            f += QStringLiteral("    return %1;\n").arg(mix);
    }
    // The generated text holds only ASCII, so Latin-1 loses nothing.
    return (f + QStringLiteral("}\n")).toLatin1();
}

}  // namespace

QByteArray meshVertexShader(bool openGLES) { return header(openGLES) + kVertexShader; }

QByteArray meshFragmentShader(bool openGLES) {
    // heat() has to sit after the declarations and before main, because GLSL needs a function
    // declared before it is called.
    return header(openGLES) + kFragmentShader + heatFunction() + kFragmentShaderMain;
}

}  // namespace qmc::gui
