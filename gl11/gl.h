// What the core sees of GL in a layer build (core/opengl.h includes this for KESTRUNE_GL_LAYER):
// the GL 1.1 and GLU entry points it calls, and no others, at global scope as in <GL/gl.h>.
// A call outside this set does not compile. The layer draws them on OpenGL ES 3 / WebGL 2.
#pragma once

#include "gl11/entry_points.h"

using gl11::glBegin;
using gl11::glBindTexture;
using gl11::glBlendFunc;
using gl11::glClear;
using gl11::glClearColor;
using gl11::glColor3f;
using gl11::glColor4f;
using gl11::glDeleteTextures;
using gl11::glDepthFunc;
using gl11::glDepthMask;
using gl11::glDisable;
using gl11::glEnable;
using gl11::glEnd;
using gl11::glGenTextures;
using gl11::glGetFloatv;
using gl11::glLoadIdentity;
using gl11::glMatrixMode;
using gl11::glMultMatrixf;
using gl11::glNormal3f;
using gl11::glPixelStorei;
using gl11::glPopMatrix;
using gl11::glPushMatrix;
using gl11::glRotatef;
using gl11::glScalef;
using gl11::glTexCoord2f;
using gl11::glTexGenf;
using gl11::glTexParameterf;
using gl11::glTranslatef;
using gl11::gluBuild2DMipmaps;
using gl11::gluPerspective;
using gl11::glVertex2f;
using gl11::glVertex3f;
using gl11::glViewport;
