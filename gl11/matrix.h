// 4 x 4 float matrices as GL 1.1 keeps them (column-major: element [column * 4 + row]), and the
// products the layer's matrix stacks and vertex transform need. No GL here.
#pragma once

namespace gl11 {

struct Matrix {
    float m[16];
};

Matrix identityMatrix();
// a * b: b applied first, as GL multiplies a new matrix onto the current one.
Matrix multiply(const Matrix& a, const Matrix& b);
// The matrices of glRotatef (degrees, any nonzero axis), glTranslatef and glScalef.
Matrix rotation(float degrees, float x, float y, float z);
Matrix translation(float x, float y, float z);
Matrix scaling(float x, float y, float z);
// gluPerspective's matrix, computed in double as GLU does.
Matrix perspective(double fovyDegrees, double aspect, double zNear, double zFar);
// out = m * (x, y, z, w).
void transformPoint(const Matrix& m, float x, float y, float z, float w, float out[4]);

// The matrix normals go through: the inverse transpose of the upper 3 x 3 of a modelview
// matrix, row-major [row * 3 + column]. A singular matrix gives zeros.
struct NormalMatrix {
    float m[9];
};
NormalMatrix normalMatrix(const Matrix& modelview);
void transformNormal(const NormalMatrix& n, float x, float y, float z, float out[3]);

} // namespace gl11
