// The --fps display, in GL 1.1 immediate mode. The glyphs are a tiny built-in bitmap font rather
// than a server font through glXUseXFont: the hack then needs no font on the X server (the
// daemon may run on a bare one), and the text looks the same on every display. Each lit cell is
// a quad, so the text scales with the picture.
#include "host/xscreensaver/hack_fps.h"

#include "core/opengl.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int glyphWidth = 5;
constexpr int glyphHeight = 7;

// One glyph: seven rows of five cells, top row first, '#' lit.
struct Glyph {
    char character;
    const char* rows[glyphHeight];
};

// clang-format off
const Glyph glyphs[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
};
// clang-format on

const Glyph* findGlyph(char character) {
    for (const Glyph& glyph : glyphs) {
        if (glyph.character == character) {
            return &glyph;
        }
    }
    return nullptr;
}

// The text's cells as quads from (X, Y), the lower-left corner, CELL pixels a side.
void drawCells(const std::string& text, float x, float y, float cell) {
    glBegin(GL_QUADS);
    for (std::size_t index = 0; index < text.size(); ++index) {
        const Glyph* glyph = findGlyph(text[index]);
        if (glyph == nullptr) {
            continue;
        }
        const float left = x + static_cast<float>(index * (glyphWidth + 1)) * cell;
        for (int row = 0; row < glyphHeight; ++row) {
            const float bottom = y + static_cast<float>(glyphHeight - 1 - row) * cell;
            for (int column = 0; column < glyphWidth; ++column) {
                if (glyph->rows[row][column] != '#') {
                    continue;
                }
                const float cellLeft = left + static_cast<float>(column) * cell;
                glVertex2f(cellLeft, bottom);
                glVertex2f(cellLeft + cell, bottom);
                glVertex2f(cellLeft + cell, bottom + cell);
                glVertex2f(cellLeft, bottom + cell);
            }
        }
    }
    glEnd();
}

} // namespace

bool FrameRateCounter::frame(std::int64_t now) {
    if (start_ == 0) {
        start_ = now;
    }
    ++frames_;
    if (now - start_ < 1000000000LL) {
        return false;
    }
    rate_ = static_cast<double>(frames_) * 1e9 / static_cast<double>(now - start_);
    frames_ = 0;
    start_ = now;
    return true;
}

std::string frameRateText(double rate) {
    if (rate <= 0.0) {
        return "FPS: -";
    }
    char text[32];
    std::snprintf(text, sizeof text, "FPS: %.1f", rate);
    return text;
}

void drawRateOverlay(const std::string& text, int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    // Two screen pixels a cell up to 480 lines, growing with taller pictures, so the text reads
    // about as large on a big monitor as the other hacks' does.
    const float cell = static_cast<float>(std::max(2, height / 240));
    const float margin = 2.0f * cell;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    // A black shadow one cell down and right keeps the text readable over the bright arc.
    glColor3f(0.0f, 0.0f, 0.0f);
    drawCells(text, margin + cell, margin, cell);
    glColor3f(1.0f, 1.0f, 1.0f);
    drawCells(text, margin, margin + cell, cell);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
