#include "engine/Device.h"

#include <cmath>

std::array<QuadVertex, kSharedVertexCount> sharedVertexBuffer;

float worldHalfWidth = 1.0f;
float worldHalfHeight = 1.0f;
float worldWidth = 2.0f;
float worldHeight = 2.0f;
float cameraBaseDistance = -2.4142135623730951f;
plat::Matrix initialViewMatrix = plat::identityMatrix();
plat::Matrix initialProjectionMatrix = plat::identityMatrix();

void fitCamera() {
    initialViewMatrix = plat::gfx::transform(plat::TransformKind::View);
    initialProjectionMatrix = plat::gfx::transform(plat::TransformKind::Projection);
    cameraBaseDistance = static_cast<float>(-1.0 / std::tan(static_cast<double>(kCameraFieldOfView) / 2.0));
    worldHalfWidth = worldHalfHeight = 1.0f;
    worldWidth = worldHeight = 2.0f;
}
