// The preview's shader sources, written once in the language that OpenGL 3.3
// core and OpenGL ES 3.0 share; only the first lines differ (the version,
// and ES's default precision).
//
// What the fragment shader draws in each mode (uMode: a view's shaderMode in
// preview_views.h, 0 to 4 in this order):
// the texture of UV set 1 (or the diffuse colour while uHasTexture is 0);
// the diffuse colour; a checker over UV set 2; the heat colour of the vertex
// value (a weight 0..1: blue, cyan, green, yellow, red); the vertex value
// as grey (0) to orange (1). All of them lit by a light at the camera, both
// sides of a face alike, so a colour only ever gets darker by a factor.
// While uLines is 1 it draws the wireframe's lines, in one dark colour.
#pragma once

#include <QByteArray>

namespace qmc::gui {

// The weight view's colours: at each weight its colour, straight lines
// between (the shader's heat() and the legend under the preview alike).
struct HeatStop {
    double at, red, green, blue;
};
inline constexpr HeatStop kHeatStops[] = {
    {0.0, 0.0, 0.0, 1.0}, {0.25, 0.0, 1.0, 1.0}, {0.5, 0.0, 1.0, 0.0}, {0.75, 1.0, 1.0, 0.0}, {1.0, 1.0, 0.0, 0.0},
};

// Attribute locations, bound before linking.
enum MeshAttribute : unsigned { aPosition = 0, aNormal = 1, aUv1 = 2, aUv2 = 3, aValue = 4 };

QByteArray meshVertexShader(bool openGLES);
QByteArray meshFragmentShader(bool openGLES);

}  // namespace qmc::gui
