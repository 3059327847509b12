// OpenGL 1.1 and GLU for the core, without the platform's own headers. Windows' GL headers
// expect windows.h to have defined these calling-convention macros first. A gles build
// (KESTRUNE_GL_LAYER) compiles the core against the GL 1.1 layer's declarations instead.
#pragma once

#ifdef KESTRUNE_GL_LAYER
#include "gl11/gl.h"
#else

#if defined(_WIN32) && !defined(APIENTRY)
#define APIENTRY __stdcall
#endif
#if defined(_WIN32) && !defined(CALLBACK)
#define CALLBACK __stdcall
#endif
#if defined(_WIN32) && !defined(WINGDIAPI)
#define WINGDIAPI __declspec(dllimport)
#endif

#include <GL/gl.h>
#include <GL/glu.h>
#endif
