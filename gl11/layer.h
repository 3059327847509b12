// What a host calls to run the core through the GL 1.1 layer, on a current OpenGL ES 3 or
// WebGL 2 context. It does not make the context: the host does (EGL natively, the canvas in the
// browser).
#pragma once

namespace gl11 {

// Compiles the layer's program and makes its buffers on the current context. False, with the
// reason in lastError(), when the context cannot run it. Resets the GL 1.1 state to its
// defaults (identity matrices, white colour, nothing enabled but what GL enables).
bool open();
// After the context was lost and given back (WebGL's webglcontextrestored), or replaced by a
// new one made current: makes the program and buffers again, and every texture from the
// parameters and mipmap levels the layer kept, and sets the last viewport again. The GL 1.1
// state (matrices, enables, colours, texture names) carries on as it was. The lost context's
// objects are not deleted: they went with it. False, with lastError(), as for open().
bool reopen();
// Draws everything collected since the last flush. Call after renderFrame, before the swap or
// the read-back.
void flush();
// Frees the program, the buffers and the textures' records. The context must still be current.
void close();
// Why open() failed; empty otherwise.
const char* lastError();

} // namespace gl11
