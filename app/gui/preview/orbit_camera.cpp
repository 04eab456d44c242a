// The orbiting camera of the preview (orbit_camera.h).
#include "orbit_camera.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace qmc::gui {

namespace {

constexpr float kDefaultYaw = 0;
constexpr float kDefaultPitch = 30;
constexpr float kDegreesPerPixel = 0.4f;

}  // namespace

void OrbitCamera::frameFromFront(const QVector3D& centre, float radius, float aspect) {
    yaw_ = kDefaultYaw;
    pitch_ = kDefaultPitch;
    frame(centre, radius, aspect);
}

void OrbitCamera::frame(const QVector3D& centre, float radius, float aspect) {
    target_ = centre;
    // A mesh of one point (or none) still gets a view that is not degenerate.
    radius_ = radius > 0 && std::isfinite(radius) ? radius : 1.0f;
    const float halfHeight = qDegreesToRadians(kFieldOfView / 2);
    const float halfWidth = std::atan(std::tan(halfHeight) * std::max(aspect, 0.01f));
    // The sphere touches the narrower side of the view, with a small margin.
    distance_ = radius_ / std::sin(std::min(halfHeight, halfWidth)) * 1.05f;
}

void OrbitCamera::orbit(float dx, float dy) {
    yaw_ = std::fmod(yaw_ - dx * kDegreesPerPixel, 360.0f);
    pitch_ = std::clamp(pitch_ + dy * kDegreesPerPixel, -89.0f, 89.0f);
}

void OrbitCamera::pan(float dx, float dy, int viewportHeight) {
    const float unitsPerPixel =
        2 * distance_ * std::tan(qDegreesToRadians(kFieldOfView / 2)) / static_cast<float>(std::max(viewportHeight, 1));
    const QMatrix4x4 v = view();
    // The rows of the view's rotation are the camera's right and up in the world.
    const QVector3D right(v(0, 0), v(0, 1), v(0, 2));
    const QVector3D up(v(1, 0), v(1, 1), v(1, 2));
    target_ += (-dx * right + dy * up) * unitsPerPixel;
}

void OrbitCamera::zoom(float steps) {
    distance_ = std::clamp(distance_ * std::pow(0.85f, steps), radius_ * 0.02f, radius_ * 200.0f);
}

QVector3D OrbitCamera::eye() const {
    const float yaw = qDegreesToRadians(yaw_), pitch = qDegreesToRadians(pitch_);
    return target_ +
           distance_ * QVector3D(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
}

QMatrix4x4 OrbitCamera::view() const {
    QMatrix4x4 m;
    m.lookAt(eye(), target_, QVector3D(0, 1, 0));
    return m;
}

QMatrix4x4 OrbitCamera::projection(float aspect) const {
    // Near and far hug the mesh, whose depth then gets the whole depth buffer.
    const float nearPlane = std::max(distance_ - radius_ * 1.5f, distance_ * 0.01f);
    const float farPlane = distance_ + radius_ * 1.5f;
    QMatrix4x4 m;
    m.perspective(kFieldOfView, std::max(aspect, 0.01f), nearPlane, farPlane);
    return m;
}

QPointF OrbitCamera::project(const QVector3D& p, const QSize& viewport) const {
    const float aspect = static_cast<float>(viewport.width()) / static_cast<float>(std::max(viewport.height(), 1));
    const QVector3D ndc = (projection(aspect) * view()).map(p);
    return {(ndc.x() + 1) / 2 * viewport.width(), (1 - ndc.y()) / 2 * viewport.height()};
}

}  // namespace qmc::gui
