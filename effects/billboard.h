// Turning a spark's square to face the viewer about the vertical axis only.
#pragma once

// The matrix that glRotatef(angle, x, y, z) multiplies on, for a unit axis; angle in degrees.
// All 16 elements of out are written, column-major.
void rotationMatrix(float angle, float x, float y, float z, float* out);

// Reads the modelview matrix back and multiplies on the turn about y that undoes its own turn
// about y. The camera's tilt and any mirror scale stay in effect; the translation is untouched.
void applyBillboard();
