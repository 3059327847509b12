/*
 * Writes and reads PNG files through libpng, with tightly packed 8-bit RGB rows, top row first, in
 * memory. Both directions open the file, create libpng's two structures, set the jump target for
 * its errors and then move the image row by row. Failures come back as false, with the structures
 * destroyed and the file closed.
 */
#include "tools/png/png_file.h"

#include <png.h>

#include <cstdio>

namespace {

// Owns the handle, so every return path closes the file. Copying is disabled because two owners
// would close it twice.
struct File {
    std::FILE* handle;
    explicit File(std::FILE* f) : handle(f) {}
    ~File() {
        if (handle != nullptr) {
            std::fclose(handle);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

} // namespace

// The pixels must hold width * height * 3 bytes, as the rows are read straight from them.
bool writePng(const std::string& path, const RgbImage& image) {
    File file(std::fopen(path.c_str(), "wb"));
    if (file.handle == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by jumping back here, so this has to come before the calls that write.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.handle);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const auto rowBytes = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * rowBytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing now lets a late write error, such as a full disk, reach the result; the destructor
    // ignores what fclose returns.
    return std::fflush(file.handle) == 0 && std::ferror(file.handle) == 0;
}

bool readPng(const std::string& path, RgbImage* image) {
    File file(std::fopen(path.c_str(), "rb"));
    if (file.handle == nullptr) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file.handle);
    png_read_info(png, info);
    // Together these four reduce palette, grey, 16-bit and transparent images to three bytes per
    // pixel, the row size allocated below. Alpha is dropped, not blended.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    // Applies the conversions to the row layout, so it must follow them and precede the first row.
    png_read_update_info(png, info);
    image->width = static_cast<int>(png_get_image_width(png, info));
    image->height = static_cast<int>(png_get_image_height(png, info));
    const auto rowBytes = static_cast<std::size_t>(image->width) * 3;
    image->pixels.assign(rowBytes * static_cast<std::size_t>(image->height), 0);
    for (int y = 0; y < image->height; ++y) {
        png_read_row(png, image->pixels.data() + static_cast<std::size_t>(y) * rowBytes, nullptr);
    }
    // Reads on to the end of the file's chunks, so damage after the last row can still make the
    // call fail.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
