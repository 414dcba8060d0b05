/*
 * Vector, matrix, plane and viewport helpers in the row-vector, left-handed convention the header
 * describes. A Matrix starts all zero, so each builder sets only the entries it needs. project
 * multiplies world, view and projection in that order, transforms the point with a divide by w,
 * then maps clip space to viewport pixels and depth. unproject undoes the viewport mapping first,
 * then applies the inverse of the same product, found by Gauss-Jordan elimination in double.
 */
#include "platform/Math3d.h"

#include <cmath>

namespace plat {

Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 operator*(const Vec3& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}

float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(const Vec3& a) {
    return std::sqrt(dot(a, a));
}

Vec3 normalize(const Vec3& a) {
    const float len = length(a);
    // Dividing by a zero length would give NaNs, so the input is returned as it is.
    if (len == 0.0f)
        return a;
    return a * (1.0f / len);
}

Matrix identityMatrix() {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

Matrix operator*(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

Matrix translationMatrix(float x, float y, float z) {
    Matrix r = identityMatrix();
    // With row vectors, translation sits in the bottom row and (x, y, z, 1) picks it up through
    // its w of 1. For example, (1, 2, 3) translated by (10, 0, 0) gives (11, 2, 3).
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix scalingMatrix(float x, float y, float z) {
    Matrix r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    r.m[3][3] = 1.0f;
    return r;
}

std::optional<Matrix> inverse(const Matrix& a) {
    // Gauss-Jordan with partial pivoting, in double so that unprojecting keeps its precision.
    double w[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            w[i][j] = a.m[i][j];
            w[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(w[r][col]) > std::fabs(w[pivot][col]))
                pivot = r;
        // Written as !(… > 1e-30) so that a NaN pivot also counts as singular. A column whose
        // largest remaining entry is that small has no usable pivot.
        if (!(std::fabs(w[pivot][col]) > 1e-30))
            return std::nullopt;
        if (pivot != col)
            for (int j = 0; j < 8; ++j)
                std::swap(w[pivot][j], w[col][j]);
        const double inv = 1.0 / w[col][col];
        for (int j = 0; j < 8; ++j)
            w[col][j] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col)
                continue;
            const double f = w[r][col];
            for (int j = 0; j < 8; ++j)
                w[r][j] -= f * w[col][j];
        }
    }
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = static_cast<float>(w[i][j + 4]);
    // Narrowing to float can overflow to infinity for a nearly singular matrix, so such a result
    // is refused.
    for (const auto& row : r.m)
        for (float f : row)
            if (!std::isfinite(f))
                return std::nullopt;
    return r;
}

Matrix lookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
    // z points from the eye to the target, and x = up × z is the right axis. y = z × x is unit
    // length without up needing to be perpendicular to z.
    const Vec3 z = normalize(at - eye);
    const Vec3 x = normalize(cross(up, z));
    const Vec3 y = cross(z, x);
    Matrix r;
    // The axes fill the columns, so a row vector times this matrix gives its coordinate along each
    // axis. The bottom row subtracts the eye's coordinates, which puts the eye at the origin.
    r.m[0][0] = x.x;
    r.m[1][0] = x.y;
    r.m[2][0] = x.z;
    r.m[0][1] = y.x;
    r.m[1][1] = y.y;
    r.m[2][1] = y.z;
    r.m[0][2] = z.x;
    r.m[1][2] = z.y;
    r.m[2][2] = z.z;
    r.m[3][0] = -dot(x, eye);
    r.m[3][1] = -dot(y, eye);
    r.m[3][2] = -dot(z, eye);
    r.m[3][3] = 1.0f;
    return r;
}

Matrix perspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    // yScale is the cotangent of half the field of view. For example, fovY of π/2 gives 1, and an
    // aspect of 2 then makes xScale 0.5.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    Matrix r;
    r.m[0][0] = xScale;
    r.m[1][1] = yScale;
    // m[2][3] = 1 copies view z into w. For example, with zNear 1 and zFar 11, z maps to 1.1z −
    // 1.1: at z = 1 that is 0, and at z = 11 it is 11, which divided by w = 11 gives 1.
    r.m[2][2] = zFar / (zFar - zNear);
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    return r;
}

Vec4 transform(const Vec3& v, const Matrix& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3]};
}

Vec3 transformCoord(const Vec3& v, const Matrix& m) {
    const Vec4 r = transform(v, m);
    if (r.w == 0.0f)
        return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Plane planeFromPoints(const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    // The cross product gives the normal, and d makes p1 satisfy the equation. Three collinear
    // points give a zero normal, which normalize leaves zero.
    const Vec3 n = normalize(cross(p2 - p1, p3 - p1));
    return {n.x, n.y, n.z, -dot(n, p1)};
}

std::optional<Vec3> planeIntersectLine(const Plane& p, const Vec3& p1, const Vec3& p2) {
    const Vec3 n{p.a, p.b, p.c};
    const Vec3 d = p2 - p1;
    const float denom = dot(n, d);
    if (denom == 0.0f)
        return std::nullopt;
    // Solves n·(p1 + t·d) + p.d = 0 for t. t is not clamped, so the point may lie beyond p1 or p2.
    const float t = -(dot(n, p1) + p.d) / denom;
    return p1 + d * t;
}

Vec3 project(const Vec3& v, const Viewport& vp, const Matrix& projection, const Matrix& view,
             const Matrix& world) {
    // Clip x and y run from −1 to 1, and y is flipped because pixel rows grow downward. For
    // example, width 640 and c.x of 0 give vp.x + 320.
    const Vec3 c = transformCoord(v, world * view * projection);
    return {static_cast<float>(vp.x) + (1.0f + c.x) * static_cast<float>(vp.width) * 0.5f,
            static_cast<float>(vp.y) + (1.0f - c.y) * static_cast<float>(vp.height) * 0.5f,
            vp.minZ + c.z * (vp.maxZ - vp.minZ)};
}

std::optional<Vec3> unproject(const Vec3& v, const Viewport& vp, const Matrix& projection, const Matrix& view,
                              const Matrix& world) {
    if (vp.width == 0 || vp.height == 0 || vp.maxZ == vp.minZ)
        return std::nullopt;
    const auto inv = inverse(world * view * projection);
    if (!inv)
        return std::nullopt;
    // This reverses project's mapping, turning pixels back into clip −1..1 and depth back into
    // 0..1.
    const Vec3 c{2.0f * (v.x - static_cast<float>(vp.x)) / static_cast<float>(vp.width) - 1.0f,
                 1.0f - 2.0f * (v.y - static_cast<float>(vp.y)) / static_cast<float>(vp.height),
                 (v.z - vp.minZ) / (vp.maxZ - vp.minZ)};
    return transformCoord(c, *inv);
}

} // namespace plat
