// The preview's camera: it circles a target point at a distance, looking at
// it, with y up as in the game's meshes. Angles are in degrees; yaw 0 looks
// from +z towards -z, a positive pitch from above. Plain numbers, no OpenGL,
// so that the framing and the projection can be tested on their own.
#pragma once

#include <QMatrix4x4>
#include <QPointF>
#include <QSize>
#include <QVector3D>

namespace qmc::gui {

class OrbitCamera {
public:
    // Vertical field of view.
    static constexpr float kFieldOfView = 40.0f;

    // Looks at the sphere (centre, radius) from the front, slightly from
    // above, so that all of it fits a view of this aspect (width / height).
    void frameFromFront(const QVector3D& centre, float radius, float aspect);
    // The same from where the camera is now.
    void frame(const QVector3D& centre, float radius, float aspect);

    // By a drag of (dx, dy) pixels.
    void orbit(float dx, float dy);
    // Moves the target with the mouse: a drag of (dx, dy) pixels in a view
    // viewportHeight pixels high.
    void pan(float dx, float dy, int viewportHeight);
    // Wheel steps (120 units of a QWheelEvent each); positive comes closer.
    void zoom(float steps);

    QMatrix4x4 view() const;
    QMatrix4x4 projection(float aspect) const;
    // Where p appears in a view of this size, in its pixels from the top left.
    QPointF project(const QVector3D& p, const QSize& viewport) const;

    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    float distance() const { return distance_; }
    QVector3D target() const { return target_; }

private:
    QVector3D eye() const;

    QVector3D target_;
    float radius_ = 1;
    float distance_ = 3;
    float yaw_ = 0;
    float pitch_ = 30;
};

}  // namespace qmc::gui
