#pragma once
// Cameras and the audio listener.
//
// A camera looks along its object's +z with +y up and +x right (left-handed, like the world).
// Its matrices, for the renderer:
// - ViewMatrix(): world to camera space, the inverse of the object's position and rotation
//   (scale is ignored), so camera-space +z points away from the eye.
// - ProjectionMatrix(): left-handed perspective, vertical field of view, camera-space depth
//   [near, far] to NDC z [-1, 1] with clip w = depth (OpenGL clip conventions). +z keeps going
//   into the screen, so front faces stay counter-clockwise on screen.
// Screen points are pixels with the origin at the bottom left and y up; the screen size is the
// input's (Input::screenSize, which the back end keeps up to date).
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/type.h"

namespace sudsy {

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public ComponentOf<Camera> {
    SUDSY_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // vertical, degrees; tweens drive it directly
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    // The first enabled camera on an active object tagged "MainCamera", or nullptr.
    static Camera* main();
    // The screen in pixels (width, height).
    static Vec2 ScreenSize();

    // Width over height of the screen.
    float aspect() const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    // The ray from the near plane through a screen point, in world space.
    Ray ScreenPointToRay(Vec2 pixels) const;
    // Screen pixels (x, y) and depth along the camera's forward axis in world units (z); z is
    // negative for points behind the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The world point at screen (x, y) pixels and depth z in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
};

// The ears of the scene; the audio output listens only while one is enabled.
class AudioListener : public ComponentOf<AudioListener> {
    SUDSY_COMPONENT(AudioListener)
};

void RegisterCameraTypes(TypeRegistry& registry);

}  // namespace sudsy
