/*
 * Builds the matrices of the GL transforms and carries points and normals through them. Each
 * builder starts from zeros or the identity and fills in the elements its transform needs;
 * multiply then chains such matrices. Points go through the full 4 x 4 matrix, while normals need
 * a separate 3 x 3 matrix, which normalMatrix derives from the modelview and which must be derived
 * again when that changes. The functions keep no state between calls.
 */
#include "gl11/matrix.h"

#include <cmath>

namespace gl11 {

Matrix identityMatrix() {
    Matrix r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// The result is built apart from both inputs, so a caller may assign it back to either one. With a
// translation as a and a scaling as b, a point is scaled first and then moved.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            }
            r.m[column * 4 + row] = sum;
        }
    }
    return r;
}

Matrix rotation(float degrees, float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) {
        return identityMatrix(); // GL leaves the result undefined; no turn is the kind answer
    }
    // The formula below holds for a unit axis only; another length would scale and distort as well
    // as turn.
    x /= length;
    y /= length;
    z /= length;
    const float radians = degrees * (3.14159265358979323846f / 180.0f);
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // u u^T + c (I - u u^T) + s S, term by term, so that an axis-aligned turn keeps its exact
    // ones and zeros.
    const float u[3] = {x, y, z};
    // Multiplying by this matrix gives the cross product of the axis with a vector. For 90 degrees
    // about z, row 1, column 0 becomes s * z = 1, which takes the x axis to the y axis.
    const float skew[3][3] = {{0.0f, -z, y}, {z, 0.0f, -x}, {-y, x, 0.0f}};
    Matrix r = identityMatrix();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const float outer = u[row] * u[column];
            const float unit = row == column ? 1.0f : 0.0f;
            r.m[column * 4 + row] = outer + c * (unit - outer) + s * skew[row][column];
        }
    }
    return r;
}

Matrix translation(float x, float y, float z) {
    Matrix r = identityMatrix();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Matrix scaling(float x, float y, float z) {
    Matrix r = identityMatrix();
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

Matrix perspective(double fovyDegrees, double aspect, double zNear, double zFar) {
    // Half the field of view, in radians: the cotangent below relates the distance to half the
    // view's height.
    const double radians = fovyDegrees / 2.0 * 3.14159265358979323846 / 180.0;
    const double depth = zFar - zNear;
    const double sine = std::sin(radians);
    Matrix r = identityMatrix();
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) {
        return r; // GLU leaves the matrix alone
    }
    const double cotangent = std::cos(radians) / sine;
    r.m[0] = static_cast<float>(cotangent / aspect);
    r.m[5] = static_cast<float>(cotangent);
    // Together with element 14 this maps the near plane to depth -1 and the far plane to 1 after
    // the division by w. For zNear 1 and zFar 3 the two are -2 and -3: z = -1 gives -1 / 1, z = -3
    // gives 3 / 3.
    r.m[10] = static_cast<float>(-(zFar + zNear) / depth);
    // Makes w equal to -z, the distance in front of the eye, with element 15 cleared.
    r.m[11] = -1.0f;
    r.m[14] = static_cast<float>(-2.0 * zNear * zFar / depth);
    r.m[15] = 0.0f;
    return r;
}

void transformPoint(const Matrix& m, float x, float y, float z, float w, float out[4]) {
    for (int row = 0; row < 4; ++row) {
        out[row] = m.m[row] * x + m.m[4 + row] * y + m.m[8 + row] * z + m.m[12 + row] * w;
    }
}

NormalMatrix normalMatrix(const Matrix& modelview) {
    // a[row][column] of the upper 3 x 3.
    float a[3][3];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            a[row][column] = modelview.m[column * 4 + row];
        }
    }
    // The cofactor matrix over the determinant is the inverse transpose.
    float cofactor[3][3];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Taking the next two indices cyclically builds the cofactor's sign in, so no
            // alternating factor is needed.
            const int r0 = (row + 1) % 3;
            const int r1 = (row + 2) % 3;
            const int c0 = (column + 1) % 3;
            const int c1 = (column + 2) % 3;
            cofactor[row][column] = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
        }
    }
    const float determinant =
        a[0][0] * cofactor[0][0] + a[0][1] * cofactor[0][1] + a[0][2] * cofactor[0][2];
    NormalMatrix n{};
    // Avoids dividing by zero; n is still all zeros here.
    if (determinant == 0.0f) {
        return n;
    }
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // A scaling by (2, 1, 1) has determinant 2 and cofactors 1, 2, 2 on the diagonal, so
            // the normal's factors are 0.5, 1, 1.
            n.m[row * 3 + column] = cofactor[row][column] / determinant;
        }
    }
    return n;
}

// The result is not normalised: a modelview that scales changes the normal's length.
void transformNormal(const NormalMatrix& n, float x, float y, float z, float out[3]) {
    for (int row = 0; row < 3; ++row) {
        out[row] = n.m[row * 3] * x + n.m[row * 3 + 1] * y + n.m[row * 3 + 2] * z;
    }
}

} // namespace gl11
