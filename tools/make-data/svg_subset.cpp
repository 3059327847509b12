// The SVG subset the icon is drawn in. A hand-written reader rather than an XML library: the
// file is ours, and refusing everything outside the subset is the point.
#include "icon.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

namespace {

constexpr double pi = 3.14159265358979323846;
// Straight pieces per curve: at 256 pixels a curve of the icon spans at most ~120 of them.
constexpr int curveSteps = 48;
// Each piece spans 3.75 degrees, so it strays from the true circle by at most about 0.0005 of the
// radius: some 0.07 pixel at a radius of 128.
constexpr int circleSteps = 96;

using Attributes = std::map<std::string, std::string>;

// Attributes of one tag, from just after its name to its closing '>' or "/>".
bool readAttributes(const std::string& tag, Attributes* attributes, std::string* error) {
    std::size_t i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) {
            ++i;
        }
        // The slash is looked for only where a name would start, so one inside a quoted value is
        // kept as text.
        if (i >= tag.size() || tag[i] == '/') {
            break;
        }
        // The name is whatever stands before the '=', spaces included, so fill ="..." yields the
        // key "fill " and readShape refuses it. Single-quoted values fail here.
        const std::size_t equals = tag.find('=', i);
        if (equals == std::string::npos || equals + 1 >= tag.size() || tag[equals + 1] != '"') {
            *error = "a malformed attribute in <" + tag + ">";
            return false;
        }
        // The search starts past the opening quote, so an empty value is found with length 0. A
        // repeated name keeps its last value.
        const std::size_t end = tag.find('"', equals + 2);
        if (end == std::string::npos) {
            *error = "an unclosed attribute value in <" + tag + ">";
            return false;
        }
        (*attributes)[tag.substr(i, equals - i)] = tag.substr(equals + 2, end - equals - 2);
        i = end + 1;
    }
    return true;
}

// Moves the caller's pointer past leading separators and one number, so calls can be chained:
// "10,20-5" gives 10, 20 and -5. What follows the number is left for the caller to check.
bool parseNumber(const char** text, double* value) {
    while (**text == ' ' || **text == ',' || **text == '\n' || **text == '\t') {
        ++*text;
    }
    char* end = nullptr;
    *value = std::strtod(*text, &end);
    // strtod leaves end where it began when it finds no number; that also covers the end of the
    // string.
    if (end == *text) {
        return false;
    }
    *text = end;
    return true;
}

// Checking the length and all six digits first matters because strtol alone would accept signs,
// spaces and short input. "#ff8000" gives 1.0, 128/255 and 0.0; on failure rgb is left untouched.
bool parseColour(const std::string& text, double rgb[3]) {
    if (text.size() != 7 || text[0] != '#' ||
        std::strspn(text.c_str() + 1, "0123456789abcdefABCDEF") != 6) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        rgb[k] = static_cast<double>(std::strtol(text.substr(1 + 2 * k, 2).c_str(), nullptr, 16)) /
                 255.0;
    }
    return true;
}

// The path commands of the subset and how many numbers each takes (Z, which takes none, is
// handled where it is read).
struct PathCommand {
    char letter;
    int numbers;
};
// Also the size of the number buffer in parsePathData, so a command that takes more numbers must
// raise it.
constexpr int maxPathNumbers = 6;
// A letter added here needs its own case in parsePathData's switch as well, since the default
// there adds no points and reports nothing.
constexpr PathCommand pathCommands[] = {
    {'M', 2}, {'L', 2}, {'H', 1}, {'V', 1}, {'C', maxPathNumbers}, {'Q', 4}};

// Path data with absolute commands only; curves become straight pieces.
bool parsePathData(const std::string& data, FilledShape* shape, std::string* error) {
    const char* p = data.c_str();
    // Kept between rounds so that numbers without a new letter repeat the last command: "L 1 2 3
    // 4" draws two lines. 0 means none has been read yet.
    char command = 0;
    Point current;
    std::vector<Point> contour;
    // Ends the contour being built. One or two points enclose no area and are dropped; the buffer
    // is emptied either way, so the next contour starts fresh.
    const auto close = [&] {
        if (contour.size() > 2) {
            shape->contours.push_back(contour);
        }
        contour.clear();
    };
    for (;;) {
        while (*p == ' ' || *p == ',' || *p == '\n' || *p == '\t') {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        // A letter replaces the command; anything else must continue the previous one, which is
        // impossible at the start and after Z, as neither has numbers to repeat.
        if (std::isalpha(static_cast<unsigned char>(*p))) {
            command = *p++;
            if (command == 'Z') {
                close();
                continue;
            }
        } else if (command == 0 || command == 'Z') {
            *error = "path data does not start with a command: \"" + data + "\"";
            return false;
        }
        // Lower-case (relative) letters are not in the table, so they are refused here and not
        // read as absolute ones.
        const PathCommand* const known =
            std::find_if(std::begin(pathCommands), std::end(pathCommands),
                         [&](const PathCommand& each) { return each.letter == command; });
        if (known == std::end(pathCommands)) {
            *error = std::string("path command ") + command +
                     " is outside the subset (absolute M, L, H, V, C, Q, Z)";
            return false;
        }
        double v[maxPathNumbers] = {};
        for (int k = 0; k < known->numbers; ++k) {
            if (!parseNumber(&p, &v[k])) {
                *error =
                    std::string("path command ") + command + " lacks a number in \"" + data + "\"";
                return false;
            }
        }
        switch (command) {
        case 'M':
            // A contour left open by the previous subpath is still filled, so it is stored before
            // the new one begins.
            close();
            current = {v[0], v[1]};
            contour.push_back(current);
            command = 'L'; // further pairs after a moveto are linetos
            break;
        case 'L':
            current = {v[0], v[1]};
            contour.push_back(current);
            break;
        case 'H':
            current.x = v[0];
            contour.push_back(current);
            break;
        case 'V':
            current.y = v[0];
            contour.push_back(current);
            break;
        case 'C':
        case 'Q': {
            // A copy, because current is overwritten at every step while the formulas still need
            // the curve's first point.
            const Point start = current;
            // Starts at 1 because the start point is already in the contour. The last step has t =
            // 1 and u = 0, so it lands exactly on the end point, from which the next command
            // continues. For Q from (0, 0) with control (10, 0) and end (10, 10), step 24 gives
            // (7.5, 2.5).
            for (int step = 1; step <= curveSteps; ++step) {
                const double t = static_cast<double>(step) / curveSteps;
                const double u = 1.0 - t;
                if (command == 'Q') {
                    current = {u * u * start.x + 2 * u * t * v[0] + t * t * v[2],
                               u * u * start.y + 2 * u * t * v[1] + t * t * v[3]};
                } else {
                    // The cubic Bézier form: v holds the first control point, the second, then the
                    // end point, each as x, y.
                    current = {u * u * u * start.x + 3 * u * u * t * v[0] + 3 * u * t * t * v[2] +
                                   t * t * t * v[4],
                               u * u * u * start.y + 3 * u * u * t * v[1] + 3 * u * t * t * v[3] +
                                   t * t * t * v[5]};
                }
                contour.push_back(current);
            }
            break;
        }
        default:
            break;
        }
    }
    // Stores a last contour that has no Z. Empty data passes, adding no contours.
    close();
    return true;
}

bool readShape(const std::string& name, const Attributes& attributes, FilledShape* shape,
               std::string* error) {
    // A missing attribute reads as an empty string, so the checks below treat absent and empty
    // alike.
    const auto get = [&](const char* key) {
        const auto found = attributes.find(key);
        return found == attributes.end() ? std::string() : found->second;
    };
    // Names are checked per element: d on a circle or cx on a path is refused, as are stroke,
    // style and transform, which would change the picture without being drawn.
    for (const auto& [key, value] : attributes) {
        const bool known = key == "fill" || key == "fill-opacity" ||
                           (name == "path" && key == "d") ||
                           (name == "circle" && (key == "cx" || key == "cy" || key == "r"));
        if (!known) {
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, on the way out
            *error = "attribute " + key + " of <" + name + "> is outside the subset";
            return false;
        }
    }
    // SVG would fill with black by default; here a missing fill is an error.
    if (!parseColour(get("fill"), shape->rgb)) {
        *error = "<" + name + "> needs fill=\"#rrggbb\", not \"" + get("fill") + "\"";
        return false;
    }
    // Without the attribute, the shape keeps its default opacity of 1.
    if (const std::string opacity = get("fill-opacity"); !opacity.empty()) {
        const char* p = opacity.c_str();
        // The whole value must be used up, so "50%" or "0.5px" fails even though it starts with a
        // number.
        if (!parseNumber(&p, &shape->opacity) || *p != '\0' || shape->opacity < 0.0 ||
            shape->opacity > 1.0) {
            *error = "fill-opacity \"" + opacity + "\" is not a number from 0 to 1";
            return false;
        }
    }
    if (name == "path") {
        return parsePathData(get("d"), shape, error);
    }
    double c[3];
    const std::string values[] = {get("cx"), get("cy"), get("r")};
    for (int k = 0; k < 3; ++k) {
        const char* p = values[k].c_str();
        if (!parseNumber(&p, &c[k]) || *p != '\0') {
            *error = "<circle> needs numbers cx, cy and r";
            return false;
        }
    }
    std::vector<Point> contour;
    // Stops one short of the full turn, whose point would repeat the first. Step 24 of 96 is a
    // quarter turn, giving (cx, cy + r).
    for (int step = 0; step < circleSteps; ++step) {
        const double angle = 2.0 * pi * step / circleSteps;
        contour.push_back({c[0] + c[2] * std::cos(angle), c[1] + c[2] * std::sin(angle)});
    }
    shape->contours.push_back(contour);
    return true;
}

} // namespace

// Goes from one '<' to the next, so text between tags, such as a title's, is passed over. Shapes
// are appended in file order, which gives the back-to-front order. After a failure the drawing may
// already hold a size and earlier shapes.
bool parseSvgSubset(const std::string& text, Drawing* drawing, std::string* error) {
    bool inSvg = false;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string::npos) {
        // Tested before tags, because a comment may itself contain '>' or whole elements.
        if (text.compare(i, 4, "<!--") == 0) {
            const std::size_t end = text.find("-->", i);
            if (end == std::string::npos) {
                *error = "an unclosed comment";
                return false;
            }
            i = end + 3;
            continue;
        }
        const std::size_t end = text.find('>', i);
        if (end == std::string::npos) {
            *error = "an unclosed tag";
            return false;
        }
        const std::string tag = text.substr(i + 1, end - i - 1);
        // Moved on before any of the continues below; otherwise the loop would find the same '<'
        // again.
        i = end + 1;
        // A closing tag's name keeps its slash; a self-closing tag's slash ends the name.
        std::size_t nameEnd = tag.empty() || tag[0] != '/' ? 0 : 1;
        while (nameEnd < tag.size() && !std::isspace(static_cast<unsigned char>(tag[nameEnd])) &&
               tag[nameEnd] != '/') {
            ++nameEnd;
        }
        const std::string name = tag.substr(0, nameEnd);
        // Skipped before attributes are read: the closing '?' of the XML declaration would be
        // refused as a malformed attribute.
        if (name == "?xml" || name == "/svg" || name == "title" || name == "/title" ||
            name == "desc" || name == "/desc") {
            continue;
        }
        Attributes attributes;
        if (!readAttributes(tag.substr(nameEnd), &attributes, error)) {
            return false;
        }
        if (name == "svg") {
            // A missing viewBox gives an empty string here and fails at the first number. Other
            // attributes of <svg> are not checked.
            const char* p = attributes["viewBox"].c_str();
            double box[4];
            for (double& value : box) {
                if (!parseNumber(&p, &value)) {
                    *error = "<svg> needs a viewBox of four numbers";
                    return false;
                }
            }
            // Only the size is stored in the drawing, so an origin other than 0 0 would be lost
            // and the shapes would be misplaced.
            if (box[0] != 0.0 || box[1] != 0.0 || box[2] <= 0.0 || box[3] <= 0.0) {
                *error = "the viewBox must start at 0 0 and have a size";
                return false;
            }
            drawing->width = box[2];
            drawing->height = box[3];
            inSvg = true;
            continue;
        }
        // Closing tags such as </path> arrive here as "/path" and are refused, so shapes must be
        // self-closing.
        if (!inSvg || (name != "path" && name != "circle")) {
            *error = "<" + name + "> is outside the subset (path and circle in an svg)";
            return false;
        }
        FilledShape shape;
        if (!readShape(name, attributes, &shape, error)) {
            return false;
        }
        drawing->shapes.push_back(shape);
    }
    // Also catches empty input and text without a single tag, for which the loop never runs.
    if (drawing->shapes.empty()) {
        *error = "no shapes";
        return false;
    }
    return true;
}
