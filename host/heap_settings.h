// How the C library's heap treats the memory the GL driver allocates and frees inside every
// frame. Set once, first thing in main, before anything has allocated much.
#pragma once

// Keeps freed heap memory for the next frame instead of handing it back to the system after
// each one. Does nothing where the C library is not glibc.
void applyHeapSettings();
