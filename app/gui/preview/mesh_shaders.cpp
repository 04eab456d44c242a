// The preview's shader sources (mesh_shaders.h).
#include "mesh_shaders.h"

namespace qmc::gui {

namespace {

QByteArray header(bool openGLES) {
    return openGLES ? QByteArrayLiteral("#version 300 es\nprecision highp float;\nprecision highp int;\n")
                    : QByteArrayLiteral("#version 330 core\n");
}

// gl_VertexID: every triangle is three vertices of its own, in order, and
// each run begins at a multiple of three, so the corner is the remainder.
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
out vec3 vCorner;

void main() {
    vec4 p = uView * vec4(aPosition, 1.0);
    vViewPosition = p.xyz;
    vNormal = mat3(uView) * aNormal;
    vUv1 = aUv1;
    vUv2 = aUv2;
    vValue = aValue;
    int corner = gl_VertexID % 3;
    vCorner = vec3(corner == 0 ? 1.0 : 0.0, corner == 1 ? 1.0 : 0.0, corner == 2 ? 1.0 : 0.0);
    gl_Position = uProjection * p;
}
)";

const char* const kFragmentShader = R"(
in vec3 vViewPosition;
in vec3 vNormal;
in vec2 vUv1;
in vec2 vUv2;
in float vValue;
in vec3 vCorner;

uniform int uMode;
uniform int uHasTexture;
uniform int uWireframe;
uniform vec3 uDiffuse;
uniform sampler2D uTexture;

out vec4 fragColour;

vec3 heat(float w) {
    w = clamp(w, 0.0, 1.0);
    if (w < 0.25) return mix(vec3(0.0, 0.0, 1.0), vec3(0.0, 1.0, 1.0), w / 0.25);
    if (w < 0.5) return mix(vec3(0.0, 1.0, 1.0), vec3(0.0, 1.0, 0.0), (w - 0.25) / 0.25);
    if (w < 0.75) return mix(vec3(0.0, 1.0, 0.0), vec3(1.0, 1.0, 0.0), (w - 0.5) / 0.25);
    return mix(vec3(1.0, 1.0, 0.0), vec3(1.0, 0.0, 0.0), (w - 0.75) / 0.25);
}

void main() {
    // A corner without a normal of its own gets the face's.
    vec3 n = length(vNormal) > 0.01 ? normalize(vNormal) : normalize(cross(dFdx(vViewPosition), dFdy(vViewPosition)));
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
    vec3 colour = clamp(base, 0.0, 1.0) * light;

    if (uWireframe != 0) {
        vec3 width = fwidth(vCorner);
        vec3 inside = smoothstep(vec3(0.0), width * 1.5, vCorner);
        colour = mix(vec3(0.05), colour, min(min(inside.x, inside.y), inside.z));
    }
    fragColour = vec4(colour, 1.0);
}
)";

}  // namespace

QByteArray meshVertexShader(bool openGLES) { return header(openGLES) + kVertexShader; }

QByteArray meshFragmentShader(bool openGLES) { return header(openGLES) + kFragmentShader; }

}  // namespace qmc::gui
