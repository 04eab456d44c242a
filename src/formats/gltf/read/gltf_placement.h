// Placing a mesh where the scene shows it: points by a matrix (its node's
// world matrix, or its skin's), normals by its inverse transpose, kept unit
// length. A matrix that
// mirrors turns the triangles' winding too, which the caller swaps back.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "formats/gltf/read/gltf_scene.h"
#include "model/mesh_record.h"

namespace qmc {

// A matrix as the rebuild applies it to points and normals.
struct Transform {
    Matrix4 m{};
    std::array<double, 9> normal{};  // cofactors of the upper 3 x 3, sign of its determinant applied
    bool mirrors = false;
};

inline Transform transformOf(const Matrix4& m) {
    Transform t;
    t.m = m;
    // Normals are made unit length afterwards, so the cofactors may be of
    // any scale: a power of two keeps them exact and, for a transform
    // scaling by 1e100 or 1e-100, their products finite and above the
    // subnormals.
    double largest = 0;
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            largest = std::max(largest, std::fabs(t.m[static_cast<std::size_t>(col * 4 + row)]));
    int exponent = 0;
    std::frexp(largest, &exponent);
    const double scale = exponent > 128 || exponent < -128 ? std::ldexp(1.0, -exponent) : 1.0;
    auto a = [&](int row, int col) { return t.m[static_cast<std::size_t>(col * 4 + row)] * scale; };
    const std::array<double, 9> cof = {a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1), a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2),
                                       a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0), a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2),
                                       a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0), a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1),
                                       a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1), a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2),
                                       a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)};
    const double det = a(0, 0) * cof[0] + a(0, 1) * cof[1] + a(0, 2) * cof[2];
    t.mirrors = det < 0;
    for (std::size_t i = 0; i < 9; ++i) t.normal[i] = t.mirrors ? -cof[i] : cof[i];
    return t;
}

inline Vector3 placePoint(const Transform& t, const Vector3& p) {
    const auto& m = t.m;
    return {static_cast<float>(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]),
            static_cast<float>(m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]),
            static_cast<float>(m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14])};
}

inline Vector3 turnNormal(const Transform& t, const Vector3& n) {
    // Row r of the cofactor matrix times n is row r of the inverse transpose, up to the determinant.
    const auto& c = t.normal;
    const double x = c[0] * n.x + c[1] * n.y + c[2] * n.z;
    const double y = c[3] * n.x + c[4] * n.y + c[5] * n.z;
    const double z = c[6] * n.x + c[7] * n.y + c[8] * n.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0)) return n;
    return {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
}

}  // namespace qmc
