#pragma once
// What every drawing routine shares: the one vertex buffer of the frame, the world units of the
// screen at depth 0, and the camera distance at which map pixels and screen pixels coincide.
#include "platform/Gfx.h"
#include "platform/Math3d.h"

#include <array>
#include <cstdint>
#include <span>

using QuadVertex = plat::Vertex;

constexpr int32_t kSharedVertexCount = 30100;
// Sprite staging stops here, which leaves room for the quad started just below it.
constexpr int32_t kVertexStagingLimit = 30000;

extern std::array<QuadVertex, kSharedVertexCount> sharedVertexBuffer;

extern float worldHalfWidth;
extern float worldHalfHeight;
extern float worldWidth;
extern float worldHeight;
// Negative: the camera stands in front of the ground plane z = 0.
extern float cameraBaseDistance;
// The transforms the device starts with (identities); screen-space drawing uses them.
extern plat::Matrix initialViewMatrix;
extern plat::Matrix initialProjectionMatrix;

// The camera's vertical field of view, with an aspect ratio of 1 for every screen shape.
constexpr float kCameraFieldOfView = 45.0f * 0.017453293f;

// Keeps the device's current view and projection and sets the base distance: -cot(fov / 2), where
// the screen spans exactly -1..1 of the ground plane.
void fitCamera();
