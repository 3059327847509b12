// The JPEG layer that Texture::load needs, in the order it uses it: prepare a decoder, read a
// named file's size, decode the whole image as tightly packed RGB rows, release.
//
// One backend per platform implements these four functions: libjpeg-turbo (TurboJPEG) for
// native builds, the Windows Imaging Component for the Win32 build, and the browser's own
// decoder, run by the page before the program starts, for the web build. The layer knows
// nothing of GL; it only fills memory.
#pragma once

struct JpegDecoder;

// A decoder ready for one file, or null when none can be prepared.
JpegDecoder* prepareJpegDecoder();

// Opens the named file and reads its width and height. False when the file is missing,
// unreadable or not a JPEG image the backend can turn into RGB.
bool readJpegSize(JpegDecoder* decoder, const char* fileName, int* width, int* height);

// Decodes the whole image read by readJpegSize into pixels: height rows of width x 3 bytes,
// red, green, blue, no padding, the file's top row first. False on any decoding failure.
bool readJpegImage(JpegDecoder* decoder, unsigned char* pixels, int width, int height);

// Frees everything the decoder holds; null is allowed.
void releaseJpegDecoder(JpegDecoder* decoder);
