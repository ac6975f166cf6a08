// Pictures for the mojifont tests' comparisons with FreeType's rendering: a
// face opened by FreeType, and a pixel picture that polygons are filled into
// by the nonzero winding rule.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mojifont_tests {

class FreeTypeFace {
public:
    explicit FreeTypeFace(const std::string& path) {
        if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
            throw std::runtime_error("FreeType cannot open " + path);
        }
    }
    ~FreeTypeFace() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
    FT_Face face() const { return face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

struct Picture {
    int left, bottom, width, height;
    std::vector<unsigned char> pixels;
    Picture(int l, int b, int w, int h) : left(l), bottom(b), width(w), height(h), pixels(w * h, 0) {}
    unsigned char& At(int col, int row) { return pixels[(row - bottom) * width + (col - left)]; }
};

// Fills polygons (in the pixel frame, y upward) by the nonzero winding rule,
// sampling each pixel at its centre: bit is set in every pixel inside.
inline void FillNonzero(const std::vector<std::vector<std::pair<double, double>>>& polygons, Picture& picture,
                        unsigned char bit) {
    for (int row = picture.bottom; row < picture.bottom + picture.height; ++row) {
        const double y = row + 0.5;
        std::vector<std::pair<double, int>> crossings;  // x, winding change
        for (const auto& poly : polygons) {
            for (std::size_t i = 0; i < poly.size(); ++i) {
                const auto& a = poly[i];
                const auto& b = poly[(i + 1) % poly.size()];
                if ((a.second <= y) == (b.second <= y)) continue;
                const double x = a.first + (y - a.second) * (b.first - a.first) / (b.second - a.second);
                crossings.push_back({x, b.second > a.second ? 1 : -1});
            }
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].second;
            if (winding == 0) continue;
            // The pixels whose centre x lies in [from, to).
            const int first = std::max(picture.left, static_cast<int>(std::ceil(crossings[i].first - 0.5)));
            const int last =
                std::min(picture.left + picture.width, static_cast<int>(std::ceil(crossings[i + 1].first - 0.5)));
            for (int col = first; col < last; ++col) picture.At(col, row) |= bit;
        }
    }
}

}  // namespace mojifont_tests
