/*
 * Checks the left-handed, row-vector 3D helpers against hand-worked values: view and perspective
 * matrices, projection to viewport pixels and back, inversion, and planes cut by lines. Each test
 * builds matrices with the helpers and compares single elements or transformed points within a
 * float tolerance, so a change of convention in one helper shows up here as a mismatch.
 */
#include "platform/Math3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plat {
namespace {

// Tolerance for closed-form results; tests that chain several matrices pass looser ones such as
// 1e-4 or 2e-2.
constexpr float kEps = 1e-5f;
// 45 degrees in radians; the factor is pi / 180.
const float kFov45 = 45.0f * 0.017453293f;

void expectNear(const Vec3& a, const Vec3& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math3d, LookAtFromAnyEyePutsTheTargetOnThePositiveZAxis) {
    const struct {
        Vec3 eye, at;
    } cases[] = {
        {{0, 0, -5}, {0, 0, 0}},
        {{3, 4, -5}, {1, -2, 7}},
        {{-2, 1, 0.5f}, {-2, 6, 3}},
    };
    for (const auto& c : cases) {
        // The eye must land at the origin and the target straight ahead at its true range; for the
        // second case at - eye is (-2, -6, 12), so z is about 13.56.
        const Matrix v = lookAtLH(c.eye, c.at, {0, 1, 0});
        expectNear(transformCoord(c.eye, v), {0, 0, 0}, 1e-4f);
        expectNear(transformCoord(c.at, v), {0, 0, length(c.at - c.eye)}, 1e-4f);
        // The axes are orthonormal rows of the rotation part (columns of the matrix).
        const Vec3 x{v.m[0][0], v.m[1][0], v.m[2][0]}, y{v.m[0][1], v.m[1][1], v.m[2][1]};
        EXPECT_NEAR(dot(x, y), 0, kEps);
        EXPECT_NEAR(length(x), 1, kEps);
        EXPECT_NEAR(length(y), 1, kEps);
        // Left-handed: up stays up on screen, and x points to the right of the view direction.
        EXPECT_GT(y.y, 0);
    }
}

TEST(Math3d, LookAtDownTheZAxisIsATranslation) {
    const Matrix v = lookAtLH({0, 0, -2.5f}, {0, 0, 0}, {0, 1, 0});
    Matrix expected = identityMatrix();
    // No rotation is needed here, and row vectors keep the translation in the last row: z' = z +
    // 2.5 takes the eye to 0.
    expected.m[3][2] = 2.5f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(v.m[i][j], expected.m[i][j], kEps) << i << "," << j;
}

TEST(Math3d, PerspectiveHasTheClosedForm) {
    const Matrix p = perspectiveFovLH(kFov45, 1.5f, 0.5f, 10.0f);
    const float yScale = 1.0f / std::tan(kFov45 / 2);
    EXPECT_NEAR(p.m[1][1], yScale, kEps);
    EXPECT_NEAR(p.m[0][0], yScale / 1.5f, kEps);
    // zf / (zf - zn) and -zn * zf / (zf - zn), with m[2][3] = 1 copying z into w, put z = 0.5 at
    // depth 0 and z = 10 at depth 1 after the divide.
    EXPECT_NEAR(p.m[2][2], 10.0f / 9.5f, kEps);
    EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
    EXPECT_NEAR(p.m[3][2], -0.5f * 10.0f / 9.5f, kEps);
    EXPECT_FLOAT_EQ(p.m[3][3], 0.0f);
    // Depth 0 at the near plane, 1 at the far plane.
    EXPECT_NEAR(transformCoord({0, 0, 0.5f}, p).z, 0.0f, kEps);
    EXPECT_NEAR(transformCoord({0, 0, 10.0f}, p).z, 1.0f, kEps);
}

TEST(Math3d, AFortyFiveDegreeCameraAtTheBaseDistanceSpansTwoUnits) {
    // At z = -1 / tan(22.5 degrees) the plane z = 0 shows -1..1 on both axes.
    const float d = -1.0f / std::tan(kFov45 / 2);
    // Aspect 1 on a 4:3 viewport, so the square fills all 1024 x 768 pixels; y is flipped, taking
    // world y = 1 to pixel row 0.
    const Viewport vp{0, 0, 1024, 768, 0, 1};
    const Matrix view = lookAtLH({0, 0, d}, {0, 0, 0}, {0, 1, 0});
    const Matrix proj = perspectiveFovLH(kFov45, 1.0f, 0.1f, 10.0f);
    const Vec3 corner = project({-1, 1, 0}, vp, proj, view, identityMatrix());
    EXPECT_NEAR(corner.x, 0, 1e-3f);
    EXPECT_NEAR(corner.y, 0, 1e-3f);
    const Vec3 other = project({1, -1, 0}, vp, proj, view, identityMatrix());
    EXPECT_NEAR(other.x, 1024, 1e-3f);
    EXPECT_NEAR(other.y, 768, 1e-3f);
}

TEST(Math3d, UnprojectUndoesProject) {
    const Viewport vp{10, 20, 800, 600, 0, 1};
    // Maps pixel-like coordinates into -1..1 (x 0 to -1 and 800 to 1, y 0 to 1 and 600 to -1), so
    // the round trip runs through a full world, view and projection chain.
    const Matrix world = scalingMatrix(2.0f / 800, -2.0f / 600, 0.3f) * translationMatrix(-1, 1, 0);
    const Matrix view = lookAtLH({0.2f, -0.1f, -3}, {0, 0, 0}, {0, 1, 0});
    const Matrix proj = perspectiveFovLH(kFov45, 1.0f, 0.5f, 10.0f);
    const Vec3 points[] = {{0, 0, 0}, {400, 300, 0}, {799, 599, 1}, {-50, 120, -2}, {123.5f, 456.25f, 3}};
    for (const Vec3& p : points) {
        const Vec3 s = project(p, vp, proj, view, world);
        const auto back = unproject(s, vp, proj, view, world);
        ASSERT_TRUE(back);
        expectNear(*back, p, 2e-2f);
    }
}

TEST(Math3d, UnprojectOfASingularTransformIsNothing) {
    const Viewport vp{0, 0, 100, 100, 0, 1};
    // A default projection and a default viewport each make the chain impossible to invert, which
    // unproject reports as an empty result.
    EXPECT_FALSE(unproject({1, 1, 0}, vp, Matrix{}, identityMatrix(), identityMatrix()));
    EXPECT_FALSE(unproject({1, 1, 0}, Viewport{}, identityMatrix(), identityMatrix(), identityMatrix()));
}

TEST(Math3d, InverseTimesTheMatrixIsTheIdentity) {
    const Matrix a = lookAtLH({1, 2, -3}, {0, 0, 1}, {0, 1, 0}) * perspectiveFovLH(0.9f, 1.3f, 0.1f, 20) *
                     translationMatrix(3, -1, 2);
    const auto inv = inverse(a);
    ASSERT_TRUE(inv);
    const Matrix id = a * *inv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(id.m[i][j], i == j ? 1.0f : 0.0f, 1e-4f);
}

TEST(Math3d, RowVectorsApplyTheLeftMatrixFirst) {
    const Matrix m = scalingMatrix(2, 3, 4) * translationMatrix(1, 1, 1);
    // Scaling first gives (2, 3, 4), then adding 1 gives (3, 4, 5); the other order would give (4,
    // 6, 8).
    expectNear(transformCoord({1, 1, 1}, m), {3, 4, 5});
}

TEST(Math3d, PlaneThroughThreePointsAndALineThroughIt) {
    const Plane ground = planeFromPoints({0, 0, 0}, {100, 0, 0}, {0, 100, 0});
    EXPECT_NEAR(std::fabs(ground.c), 1, kEps);
    EXPECT_NEAR(ground.d, 0, kEps);
    // The direction is (1, 2, 2) and z = 0 is reached at t = 1.5, beyond the second point, so the
    // line is unbounded, not a segment.
    const auto hit = planeIntersectLine(ground, {1, 2, -3}, {2, 4, -1});
    ASSERT_TRUE(hit);
    expectNear(*hit, {2.5f, 5, 0});
    // Both points at z = 1: the line is parallel to the plane, so there is no hit.
    EXPECT_FALSE(planeIntersectLine(ground, {0, 0, 1}, {5, 5, 1}));
    // The plane z = y + 2, which the z axis crosses at z = 2.
    const Plane tilted = planeFromPoints({0, 0, 2}, {1, 0, 2}, {0, 1, 3});
    const auto onTilted = planeIntersectLine(tilted, {0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(onTilted);
    expectNear(*onTilted, {0, 0, 2});
}

} // namespace
} // namespace plat
