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

// The drawing device of the main window: the transforms start as identities and the camera is
// fitted. False, after the error box, when there is no window to draw in.
bool createDevice();
// The states a device reset loses; the renderer keeps its states, so nothing is lost.
void restoreRenderStates();
// "a_system/" + "load.png" beside the scenario folders, drawn pixel for pixel in the middle of a
// black screen and presented once; a black screen when it cannot be read.
void showLoadingScreen();
// The four vertices of a picture of that size drawn pixel for pixel in the middle of the screen,
// in world units at depth 0, for a texture whose used part is uScale x vScale.
std::array<QuadVertex, 4> centredPictureQuad(int32_t width, int32_t height, float uScale, float vScale);
