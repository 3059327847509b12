// What a host calls to run the core through the GL 1.1 layer, on a current OpenGL ES 3 or
// WebGL 2 context. It does not make the context: the host does (EGL natively, the canvas in the
// browser).
#pragma once

namespace gl11 {

// Compiles the layer's program and makes its buffers on the current context. False, with the
// reason in lastError(), when the context cannot run it. Resets the GL 1.1 state to its
// defaults (identity matrices, white colour, nothing enabled but what GL enables).
bool open();
// Draws everything collected since the last flush. Call after renderFrame, before the swap or
// the read-back.
void flush();
// Frees the program, the buffers and the textures' records. The context must still be current.
void close();
// Why open() failed; empty otherwise.
const char* lastError();

} // namespace gl11
