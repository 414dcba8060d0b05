/*
 * Holds the state every drawing routine shares: the frame's vertex buffer, the screen's size in
 * world units, and the camera distance with the start-up transforms. createDevice resets the
 * transforms to identities and calls fitCamera. fitCamera records those transforms, which
 * showLoadingScreen later restores to draw its picture in screen space.
 */
#include "engine/Device.h"

#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "engine/MemoryDC.h"
#include "engine/ProgramEntry.h"
#include "engine/TextureHolder.h"
#include "platform/PathResolver.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <memory>

std::array<QuadVertex, kSharedVertexCount> sharedVertexBuffer;

float worldHalfWidth = 1.0f;
float worldHalfHeight = 1.0f;
float worldWidth = 2.0f;
float worldHeight = 2.0f;
// This is the value fitCamera computes for a 45° field of view, -1 / tan(22.5°).
float cameraBaseDistance = -2.4142135623730951f;
plat::Matrix initialViewMatrix = plat::identityMatrix();
plat::Matrix initialProjectionMatrix = plat::identityMatrix();

void fitCamera() {
    initialViewMatrix = plat::gfx::transform(plat::TransformKind::View);
    initialProjectionMatrix = plat::gfx::transform(plat::TransformKind::Projection);
    // With fov 45°, tan(22.5°) ≈ 0.4142, which gives -2.4142. At that distance the ground plane
    // spans -1..1 of the view.
    cameraBaseDistance = static_cast<float>(-1.0 / std::tan(static_cast<double>(kCameraFieldOfView) / 2.0));
    worldHalfWidth = worldHalfHeight = 1.0f;
    worldWidth = worldHeight = 2.0f;
}

bool createDevice() {
    // With no window, it shows the error box and returns false without touching any transform.
    if (!mainWindow()) {
        plat::showMessage("「DirectX9」の初期化に失敗しました");
        return false;
    }
    plat::gfx::setTransform(plat::TransformKind::World, plat::identityMatrix());
    plat::gfx::setTransform(plat::TransformKind::View, plat::identityMatrix());
    plat::gfx::setTransform(plat::TransformKind::Projection, plat::identityMatrix());
    plat::gfx::setViewport(plat::Viewport{});
    fitCamera();
    return true;
}

void restoreRenderStates() {}

std::array<QuadVertex, 4> centredPictureQuad(int32_t width, int32_t height, float uScale, float vScale) {
    // Half the picture in world units: worldWidth 2 on an 800-pixel screen gives 2 / 800 * 400 *
    // 0.5 = 0.5 for a 400-pixel width.
    const float hw = worldWidth / static_cast<float>(screenWidth) * static_cast<float>(width) * 0.5f;
    const float hh = worldHeight / static_cast<float>(screenHeight) * static_cast<float>(height) * 0.5f;
    constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
    // Triangle-strip order is top-left, top-right, bottom-left, bottom-right, with texture
    // coordinates covering only the used uScale by vScale part.
    return {QuadVertex{-hw, hh, 0, kOpaqueWhite, 0, 0}, QuadVertex{hw, hh, 0, kOpaqueWhite, uScale, 0},
            QuadVertex{-hw, -hh, 0, kOpaqueWhite, 0, vScale}, QuadVertex{hw, -hh, 0, kOpaqueWhite, uScale, vScale}};
}

void showLoadingScreen() {
    plat::Window* window = mainWindow();
    if (!window)
        return;
    MemoryDC picture;
    std::unique_ptr<TextureHolder> texture;
    // A texture is made only when the file is found and read.
    if (const auto path = plat::findGamePath(dataRoot, "a_system/load.png"); path && readImageFile(*path, picture))
        texture = createTextureFromDC(Rect{0, 0, picture.width(), picture.height()}, picture, kNoneValue, true,
                                      true);
    // Clearing first leaves a black screen when there is no texture.
    plat::gfx::clear(0xFF000000);
    if (texture && texture->texture) {
        const auto quad = centredPictureQuad(picture.width(), picture.height(), texture->uScale, texture->vScale);
        // draw takes a pointer, so the quad goes through the shared buffer.
        std::copy(quad.begin(), quad.end(), sharedVertexBuffer.begin());
        plat::gfx::setTransform(plat::TransformKind::World, plat::identityMatrix());
        plat::gfx::setTransform(plat::TransformKind::View, initialViewMatrix);
        plat::gfx::setTransform(plat::TransformKind::Projection, initialProjectionMatrix);
        plat::gfx::draw(plat::Primitive::TriangleStrip, sharedVertexBuffer.data(), 4, texture->texture.get(),
                        plat::Filter::Point);
    }
    // The frame is presented once, and the picture and texture are released whether or not they
    // were drawn.
    window->endFrame();
    releaseMemoryDC(picture);
    releaseTexture(texture.get());
}
