#pragma once
// Matrices, vectors and planes as the game's camera and sprites use them: row vectors (a point is
// multiplied on the left, so world x view x projection applies world first), left-handed.
#include <cstdint>
#include <optional>

namespace plat {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Matrix {
    float m[4][4] = {};
};

// a·x + b·y + c·z + d = 0.
struct Plane {
    float a = 0, b = 0, c = 0, d = 0;
};

// The part of the target that clip space maps onto; depth runs minZ..maxZ.
struct Viewport {
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator*(const Vec3& a, float s);
float dot(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
float length(const Vec3& a);
// The zero vector stays zero.
Vec3 normalize(const Vec3& a);

Matrix identityMatrix();
Matrix operator*(const Matrix& a, const Matrix& b);
Matrix translationMatrix(float x, float y, float z);
Matrix scalingMatrix(float x, float y, float z);
// Nothing when the matrix is singular.
std::optional<Matrix> inverse(const Matrix& a);

// The view from eye towards at, with up giving the vertical.
Matrix lookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
// Vertical field of view in radians; aspect = width / height; depth 0 at zNear and 1 at zFar.
Matrix perspectiveFovLH(float fovY, float aspect, float zNear, float zFar);

// (x, y, z, 1) times m.
Vec4 transform(const Vec3& v, const Matrix& m);
// (x, y, z, 1) times m, divided by w (w of 0 leaves the point undivided).
Vec3 transformCoord(const Vec3& v, const Matrix& m);

// The plane through three points, its normal (p2 - p1) x (p3 - p1) made unit length.
Plane planeFromPoints(const Vec3& p1, const Vec3& p2, const Vec3& p3);
// Where the line through p1 and p2 meets the plane; nothing when it runs parallel to it.
std::optional<Vec3> planeIntersectLine(const Plane& p, const Vec3& p1, const Vec3& p2);

// From object space to the viewport: x, y in pixels, z in minZ..maxZ.
Vec3 project(const Vec3& v, const Viewport& vp, const Matrix& projection, const Matrix& view,
             const Matrix& world);
// The inverse of project; nothing when the combined transform is singular or the viewport empty.
std::optional<Vec3> unproject(const Vec3& v, const Viewport& vp, const Matrix& projection, const Matrix& view,
                              const Matrix& world);

} // namespace plat
