// The icon's pixels and files: the parsed drawing filled shape by shape with exact horizontal
// coverage on sub-rows, composited back to front, and written as PNGs and a Windows icon.
#include "icon.h"

#include "make_data.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Sub-rows per pixel row. Along a row the coverage is exact, so only the vertical direction is
// sampled; 16 rows give 17 levels of edge shading, more than the eye tells apart at 48 pixels.
constexpr int subRows = 16;

struct Edge {
    double x0, y0, x1, y1; // y0 < y1
    int winding;           // +1 downwards in the source, -1 upwards
};

// Adds the covered part of [left, right) (in pixels) to a row of coverage values.
void addSpan(double left, double right, double weight, float* row, int width) {
    left = std::max(left, 0.0);
    right = std::min(right, static_cast<double>(width));
    if (right <= left) {
        return;
    }
    const int first = static_cast<int>(std::floor(left));
    const int last = std::min(static_cast<int>(std::floor(right)), width - 1);
    for (int x = first; x <= last; ++x) {
        const double overlap = std::min(right, x + 1.0) - std::max(left, static_cast<double>(x));
        if (overlap > 0.0) {
            row[x] += static_cast<float>(overlap * weight);
        }
    }
}

// The shape's coverage of each pixel in [0, 1], by the non-zero winding rule.
std::vector<float> coverage(const FilledShape& shape, double scale, int side) {
    std::vector<Edge> edges;
    for (const auto& contour : shape.contours) {
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const Point& a = contour[i];
            const Point& b = contour[(i + 1) % contour.size()]; // every contour is closed
            if (a.y == b.y) {
                continue;
            }
            if (a.y < b.y) {
                edges.push_back({a.x * scale, a.y * scale, b.x * scale, b.y * scale, 1});
            } else {
                edges.push_back({b.x * scale, b.y * scale, a.x * scale, a.y * scale, -1});
            }
        }
    }
    std::vector<float> cover(static_cast<std::size_t>(side) * side, 0.0f);
    std::vector<std::pair<double, int>> crossings;
    for (int y = 0; y < side; ++y) {
        float* row = &cover[static_cast<std::size_t>(y) * side];
        for (int sub = 0; sub < subRows; ++sub) {
            const double sampleY = y + (sub + 0.5) / subRows;
            crossings.clear();
            for (const Edge& edge : edges) {
                // Half-open in y, so a vertex shared by two edges is crossed once.
                if (sampleY >= edge.y0 && sampleY < edge.y1) {
                    const double t = (sampleY - edge.y0) / (edge.y1 - edge.y0);
                    crossings.emplace_back(edge.x0 + t * (edge.x1 - edge.x0), edge.winding);
                }
            }
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].second;
                if (winding != 0) {
                    addSpan(crossings[i].first, crossings[i + 1].first, 1.0 / subRows, row, side);
                }
            }
        }
    }
    for (float& value : cover) {
        value = std::min(value, 1.0f);
    }
    return cover;
}

std::uint8_t toByte(double value) {
    const double v = std::floor(value * 255.0 + 0.5);
    return static_cast<std::uint8_t>(v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v);
}

void pngToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void putLittleEndian(std::vector<unsigned char>* out, std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) {
        out->push_back(static_cast<unsigned char>((value >> (8 * k)) & 0xFF));
    }
}

} // namespace

std::vector<unsigned char> rasterise(const Drawing& drawing, int side) {
    // Premultiplied while compositing: "over" is then a plain weighted sum.
    std::vector<double> premultiplied(static_cast<std::size_t>(side) * side * 4, 0.0);
    const double scale = side / std::max(drawing.width, drawing.height);
    for (const FilledShape& shape : drawing.shapes) {
        const std::vector<float> cover = coverage(shape, scale, side);
        for (std::size_t i = 0; i < cover.size(); ++i) {
            const double alpha = cover[i] * shape.opacity;
            if (alpha <= 0.0) {
                continue;
            }
            double* pixel = &premultiplied[i * 4];
            for (int k = 0; k < 3; ++k) {
                pixel[k] = shape.rgb[k] * alpha + pixel[k] * (1.0 - alpha);
            }
            pixel[3] = alpha + pixel[3] * (1.0 - alpha);
        }
    }
    std::vector<unsigned char> rgba(premultiplied.size());
    for (std::size_t i = 0; i < premultiplied.size(); i += 4) {
        const double alpha = premultiplied[i + 3];
        for (int k = 0; k < 3; ++k) {
            rgba[i + k] = alpha > 0.0 ? toByte(premultiplied[i + k] / alpha) : 0;
        }
        rgba[i + 3] = toByte(alpha);
    }
    return rgba;
}

std::vector<unsigned char> encodePngRgba(const std::vector<unsigned char>& pixels, int width,
                                         int height) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, pngToVector, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The best compression: the files are committed, and written once.
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * rowBytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<unsigned char> encodeIco(const std::vector<IconImage>& images) {
    std::vector<unsigned char> out;
    putLittleEndian(&out, 0, 2); // reserved
    putLittleEndian(&out, 1, 2); // an icon, not a cursor
    putLittleEndian(&out, static_cast<std::uint32_t>(images.size()), 2);
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const IconImage& image : images) {
        // A byte per side: 0 stands for 256.
        out.push_back(static_cast<unsigned char>(image.side >= 256 ? 0 : image.side));
        out.push_back(static_cast<unsigned char>(image.side >= 256 ? 0 : image.side));
        out.push_back(0);             // no palette
        out.push_back(0);             // reserved
        putLittleEndian(&out, 1, 2);  // colour planes
        putLittleEndian(&out, 32, 2); // bits per pixel
        putLittleEndian(&out, static_cast<std::uint32_t>(image.png.size()), 4);
        putLittleEndian(&out, offset, 4);
        offset += static_cast<std::uint32_t>(image.png.size());
    }
    for (const IconImage& image : images) {
        out.insert(out.end(), image.png.begin(), image.png.end());
    }
    return out;
}

bool readDrawing(const std::string& svgPath, Drawing* drawing) {
    std::ifstream file(svgPath, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", svgPath.c_str());
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    if (!parseSvgSubset(text.str(), drawing, &error)) {
        std::fprintf(stderr, "%s: %s\n", svgPath.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool writeIcons(const std::string& svgPath, const std::string& directory) {
    Drawing drawing;
    if (!readDrawing(svgPath, &drawing)) {
        return false;
    }
    // The Windows icon carries the sizes Explorer and the task bar ask for; the desktop's icon
    // theme takes the 48 and 256 pixel PNGs beside the SVG.
    std::vector<IconImage> images;
    for (const int side : {16, 24, 32, 48, 64, 256}) {
        IconImage image;
        image.side = side;
        image.png = encodePngRgba(rasterise(drawing, side), side, side);
        if (image.png.empty()) {
            std::fprintf(stderr, "cannot encode the %d pixel icon\n", side);
            return false;
        }
        images.push_back(image);
    }
    const std::string dir = directory + "/";
    for (const IconImage& image : images) {
        if ((image.side == 48 || image.side == 256) &&
            !writeFile(dir + "kestrune-" + std::to_string(image.side) + ".png", image.png)) {
            return false;
        }
    }
    // The page's web app manifest names the two sizes a browser asks of an installable page:
    // 192 pixels for the home screen, 512 for the splash screen.
    for (const int side : {192, 512}) {
        const std::vector<unsigned char> png = encodePngRgba(rasterise(drawing, side), side, side);
        if (png.empty()) {
            std::fprintf(stderr, "cannot encode the %d pixel icon\n", side);
            return false;
        }
        if (!writeFile(dir + "kestrune-" + std::to_string(side) + ".png", png)) {
            return false;
        }
    }
    return writeFile(dir + "kestrune.ico", encodeIco(images));
}

bool writeIconHeader(const std::string& svgPath, int side, const std::string& headerPath) {
    Drawing drawing;
    if (!readDrawing(svgPath, &drawing)) {
        return false;
    }
    const std::vector<unsigned char> pixels = rasterise(drawing, side);
    std::ostringstream out;
    out << "// Made by kestrune-make-data --icon-header from docs/icon/kestrune.svg.\n"
        << "#pragma once\n\n"
        << "inline constexpr int windowIconSide = " << side << ";\n"
        << "inline constexpr unsigned char windowIconPixels[] = {";
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(pixels[i]) << ",";
    }
    out << "\n};\n";
    const std::string text = out.str();
    return writeFile(headerPath, std::vector<unsigned char>(text.begin(), text.end()));
}
