// glBegin to glEnd: the current colour, normal and texture coordinate, each vertex finished in
// clip space (with the sphere map's coordinates when generation is on), and the primitives the
// core draws cut into triangles.
#include "gl11/context.h"

#include <cmath>

namespace gl11 {

namespace {

// GL 1.1's sphere map: u the unit vector to the eye-space position, n the normal through the
// modelview's inverse transpose (not renormalised), r = u - 2 n (n . u).
void sphereMap(Context& c, const float eye[4], float* s, float* t) {
    if (c.normalMatrixStale) {
        c.normals = normalMatrix(c.modelview.back());
        c.normalMatrixStale = false;
    }
    float n[3];
    transformNormal(c.normals, c.normal[0], c.normal[1], c.normal[2], n);
    float u[3] = {eye[0], eye[1], eye[2]};
    const float length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (length != 0.0f) {
        u[0] /= length;
        u[1] /= length;
        u[2] /= length;
    }
    const float nu = n[0] * u[0] + n[1] * u[1] + n[2] * u[2];
    const float r[3] = {u[0] - 2.0f * n[0] * nu, u[1] - 2.0f * n[1] * nu, u[2] - 2.0f * n[2] * nu};
    const float m = 2.0f * std::sqrt(r[0] * r[0] + r[1] * r[1] + (r[2] + 1.0f) * (r[2] + 1.0f));
    if (m == 0.0f) {
        *s = *t = 0.5f;
        return;
    }
    *s = r[0] / m + 0.5f;
    *t = r[1] / m + 0.5f;
}

void finishVertex(Context& c, float x, float y, float z, StreamVertex* out) {
    float eye[4];
    transformPoint(c.modelview.back(), x, y, z, 1.0f, eye);
    transformPoint(c.projection.back(), eye[0], eye[1], eye[2], eye[3], out->clip);
    // Without lighting GL clamps the colour to [0, 1] before it is interpolated.
    for (int k = 0; k < 4; ++k) {
        out->colour[k] = std::fmin(std::fmax(c.colour[k], 0.0f), 1.0f);
    }
    out->texCoord[0] = c.texCoord[0];
    out->texCoord[1] = c.texCoord[1];
    const bool sphereS = c.generateS && c.generateModeS == GL_SPHERE_MAP;
    const bool sphereT = c.generateT && c.generateModeT == GL_SPHERE_MAP;
    if (c.generateS && !sphereS) {
        reportUnsupported("glTexGenf(GL_S, GL_TEXTURE_GEN_MODE)", c.generateModeS);
    }
    if (c.generateT && !sphereT) {
        reportUnsupported("glTexGenf(GL_T, GL_TEXTURE_GEN_MODE)", c.generateModeT);
    }
    if (sphereS || sphereT) {
        float s = 0.0f;
        float t = 0.0f;
        sphereMap(c, eye, &s, &t);
        if (sphereS) {
            out->texCoord[0] = s;
        }
        if (sphereT) {
            out->texCoord[1] = t;
        }
    }
}

void vertex(float x, float y, float z) {
    Context& c = context();
    if (!c.inside) {
        return; // a vertex outside glBegin/glEnd does nothing in GL 1.1 either
    }
    if (!c.modeSupported) {
        return;
    }
    StreamVertex v;
    finishVertex(c, x, y, z, &v);
    switch (c.mode) {
    case GL_TRIANGLES:
        c.pending[c.primitiveVertices++] = v;
        if (c.primitiveVertices == 3) {
            emitTriangle(c.pending[0], c.pending[1], c.pending[2]);
            c.primitiveVertices = 0;
        }
        break;
    case GL_QUADS:
        c.pending[c.primitiveVertices++] = v;
        if (c.primitiveVertices == 4) {
            emitTriangle(c.pending[0], c.pending[1], c.pending[2]);
            emitTriangle(c.pending[0], c.pending[2], c.pending[3]);
            c.primitiveVertices = 0;
        }
        break;
    case GL_TRIANGLE_STRIP:
        // pending[0] and [1] hold the last two vertices; every other triangle swaps them so
        // that all keep the first one's winding.
        if (c.primitiveVertices >= 2) {
            if (c.primitiveVertices % 2 == 0) {
                emitTriangle(c.pending[0], c.pending[1], v);
            } else {
                emitTriangle(c.pending[1], c.pending[0], v);
            }
            c.pending[0] = c.pending[1];
            c.pending[1] = v;
        } else {
            c.pending[c.primitiveVertices] = v;
        }
        ++c.primitiveVertices;
        break;
    default:
        break;
    }
}

} // namespace

void glBegin(GLenum mode) {
    Context& c = context();
    c.inside = true;
    c.mode = mode;
    c.primitiveVertices = 0;
    c.modeSupported = mode == GL_TRIANGLES || mode == GL_QUADS || mode == GL_TRIANGLE_STRIP;
    if (!c.modeSupported) {
        reportUnsupported("glBegin", mode);
    }
}

void glEnd() {
    Context& c = context();
    c.inside = false; // an unfinished primitive is dropped, as GL drops it
    c.primitiveVertices = 0;
}

void glVertex2f(GLfloat x, GLfloat y) {
    vertex(x, y, 0.0f);
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    vertex(x, y, z);
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    Context& c = context();
    c.normal[0] = x;
    c.normal[1] = y;
    c.normal[2] = z;
}

void glTexCoord2f(GLfloat s, GLfloat t) {
    Context& c = context();
    c.texCoord[0] = s;
    c.texCoord[1] = t;
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
    glColor4f(red, green, blue, 1.0f);
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    Context& c = context();
    c.colour[0] = red;
    c.colour[1] = green;
    c.colour[2] = blue;
    c.colour[3] = alpha;
}

} // namespace gl11
