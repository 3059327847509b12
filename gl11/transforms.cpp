// The modelview and projection stacks and the calls that change or read them. A vertex is
// transformed when it is given, so none of these touches GLES.
#include "gl11/context.h"

#include <cstring>

namespace gl11 {

namespace {

// GL 1.1's minimum depths, which is all the core may count on.
constexpr std::size_t modelviewDepth = 32;
// The count includes the bottom matrix, so the projection stack takes a single push.
constexpr std::size_t projectionDepth = 2;

// The stack is never empty once set up, since glPopMatrix() keeps the last matrix; the callers use
// back() without a test.
std::vector<Matrix>* currentStack(Context& c) {
    return c.matrixMode == GL_PROJECTION ? &c.projection : &c.modelview;
}

void multiplyCurrent(const Matrix& m) {
    Context& c = context();
    Matrix& top = currentStack(c)->back();
    // The new matrix goes on the right, as in GL, so the last call acts on the vertex first: after
    // glTranslatef(1, 0, 0) and glScalef(2, 2, 2), x = 3 becomes 6 and then 7.
    top = multiply(top, m);
    // Set for the projection too, which costs at most a needless recomputation. sphereMap() clears
    // it when it next needs the normals.
    c.normalMatrixStale = true;
}

} // namespace

void glMatrixMode(GLenum mode) {
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION) {
        reportUnsupported("glMatrixMode", mode);
        return;
    }
    context().matrixMode = mode;
}

void glLoadIdentity() {
    Context& c = context();
    currentStack(c)->back() = identityMatrix();
    c.normalMatrixStale = true;
}

void glPushMatrix() {
    Context& c = context();
    std::vector<Matrix>* stack = currentStack(c);
    const std::size_t depth = c.matrixMode == GL_PROJECTION ? projectionDepth : modelviewDepth;
    if (stack->size() >= depth) {
        reportUnsupported("glPushMatrix (stack overflow) in matrix mode", c.matrixMode);
        return;
    }
    // The current matrix keeps its value, so the normal matrix does not go stale here as it does
    // in a pop.
    const Matrix top = stack->back();
    stack->push_back(top);
}

void glPopMatrix() {
    Context& c = context();
    std::vector<Matrix>* stack = currentStack(c);
    if (stack->size() <= 1) {
        reportUnsupported("glPopMatrix (stack underflow) in matrix mode", c.matrixMode);
        return;
    }
    stack->pop_back();
    c.normalMatrixStale = true;
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    multiplyCurrent(rotation(angle, x, y, z));
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    multiplyCurrent(translation(x, y, z));
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    multiplyCurrent(scaling(x, y, z));
}

// Reads 16 floats from m in the order Matrix stores them, the same order glGetFloatv() writes.
void glMultMatrixf(const GLfloat* m) {
    Matrix given;
    std::memcpy(given.m, m, sizeof given.m);
    multiplyCurrent(given);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    multiplyCurrent(perspective(fovy, aspect, zNear, zFar));
}

// Reads the modelview's top whatever the matrix mode is.
void glGetFloatv(GLenum name, GLfloat* values) {
    if (name != GL_MODELVIEW_MATRIX) {
        reportUnsupported("glGetFloatv", name);
        return;
    }
    std::memcpy(values, context().modelview.back().m, sizeof(float) * 16);
}

} // namespace gl11
