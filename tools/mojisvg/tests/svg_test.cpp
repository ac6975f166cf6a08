/*
 * Checks the SVG writer by writing a drawing to a string, reading that back with ReadPicture and
 * comparing numbers, so a coordinate counts whatever its spelling. The drawings come from two
 * fixtures, one giving closed glyph paths and one giving single lines, and from an empty Drawing.
 * Expected coordinates are in SVG's downward y, while ExpectViewFits takes its box in the data's
 * upward y and converts it. A last test covers the number text on its own, without a picture.
 */
#include "writers/svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "tools/mojisvg/reader.h"
#include "tools/mojisvg/tests/fixtures.h"
#include "tools/mojisvg/tests/svg_reading.h"
#include "writers/number_text.h"

namespace {

using mojisvg::Drawing;
using mojisvg::ReadDrawing;
using writers::SvgStyle;
using mojisvg_test::Picture;
using mojisvg_test::ReadPicture;

std::string Svg(const Drawing& d, const SvgStyle& style = SvgStyle()) {
    std::ostringstream out;
    writers::WriteSvg(d, style, out);
    return out.str();
}

// The first element of that name, or null. The pointer leads into p.elements, so the Picture must
// be a variable that outlives it, not a temporary.
const mojisvg_test::Element* Find(const Picture& p, const std::string& name) {
    for (const mojisvg_test::Element& e : p.elements) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

// The view shows the data box (x minX..maxX, y minY..maxY, y upward) with a
// small margin on every side.
void ExpectViewFits(const Picture& p, double minX, double minY, double maxX, double maxY) {
    // A failed ASSERT leaves only this helper; the calling test goes on. It keeps the indexing
    // below within the list.
    ASSERT_EQ(p.viewBox.size(), 4u);
    // The limit is measured by the longer side for all four margins: a box 7 wide and 4 high
    // allows up to 0.7 above and below as well.
    const double extent = std::max(maxX - minX, maxY - minY);
    const double left = minX - p.viewBox[0];
    const double right = p.viewBox[0] + p.viewBox[2] - maxX;
    const double top = -maxY - p.viewBox[1];  // the highest point is at SVG y = -maxY
    const double bottom = p.viewBox[1] + p.viewBox[3] - (-minY);
    for (double margin : {left, right, top, bottom}) {
        EXPECT_GT(margin, 0);
        EXPECT_LE(margin, 0.1 * extent);
    }
}

using Points = std::vector<std::pair<double, double>>;

// Pairs, because XY has no operator== and a failed comparison of pairs is printed with its
// numbers.
Points Of(const mojisvg_test::Subpath& s) {
    Points points;
    for (const mojisvg_test::XY& p : s.points) points.emplace_back(p.x, p.y);
    return points;
}

TEST(WriteSvg, DumperOutputGivesOneClosedPathPerGlyphWithYTurnedUp) {
    const std::string svg = Svg(ReadDrawing(mojisvg_test::DumperOutput()));
    const Picture p = ReadPicture(svg);
    ASSERT_EQ(p.paths.size(), 2u);
    ASSERT_EQ(p.paths[0].size(), 2u);
    ASSERT_EQ(p.paths[1].size(), 1u);
    for (const auto& path : p.paths) {
        for (const mojisvg_test::Subpath& s : path) EXPECT_TRUE(s.closed);
    }
    // SVG y runs downward: the data's y is negated.
    EXPECT_EQ(Of(p.paths[0][0]), (Points{{0, 0}, {4, 0}, {4, -4}, {0, -4}}));
    // The inner square runs the opposite way round to the outer one. Under the nonzero rule that
    // StrokeAndFill expects, the windings inside it add up to 0 and it stays a hole, so both the
    // direction and the shared path matter.
    EXPECT_EQ(Of(p.paths[0][1]), (Points{{1, -1}, {1, -3}, {3, -3}, {3, -1}}));
    EXPECT_EQ(Of(p.paths[1][0]), (Points{{5, 0}, {7, 0}, {6, -2.5}}));
    EXPECT_TRUE(p.lines.empty());
    ExpectViewFits(p, 0, 0, 7, 4);
    EXPECT_TRUE(p.closesSvg);
    // Searching backwards from position 0 can match only at the very start, so this means "begins
    // with".
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
}

TEST(WriteSvg, ExchangeFileGivesOneLinePerLineRecord) {
    const Picture p = ReadPicture(Svg(ReadDrawing(mojisvg_test::ExchangeFile())));
    ASSERT_EQ(p.lines.size(), 3u);
    // Each row is x1, y1, x2, y2 in SVG coordinates. The -40 is thus the data's highest y, 40, and
    // the 2.5 its lowest, -2.5, which gives the box passed to ExpectViewFits.
    const double expected[3][4] = {{10, -20, 30, -40}, {-5, 0, 0, 0}, {1.5, 2.5, 3, -4}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.lines[i].first.x, expected[i][0]);
        EXPECT_EQ(p.lines[i].first.y, expected[i][1]);
        EXPECT_EQ(p.lines[i].second.x, expected[i][2]);
        EXPECT_EQ(p.lines[i].second.y, expected[i][3]);
    }
    EXPECT_TRUE(p.paths.empty());
    ExpectViewFits(p, -5, -2.5, 30, 40);
}

TEST(WriteSvg, EmptyDrawingGivesAnEmptyPicture) {
    const Picture p = ReadPicture(Svg(Drawing()));
    ASSERT_NE(Find(p, "svg"), nullptr);
    ASSERT_EQ(p.viewBox.size(), 4u);
    // A view of zero width or height would turn off the rendering of the picture, so the sizes
    // must stay positive even without any points to enclose.
    EXPECT_GT(p.viewBox[2], 0);
    EXPECT_GT(p.viewBox[3], 0);
    EXPECT_TRUE(p.paths.empty());
    EXPECT_TRUE(p.lines.empty());
    EXPECT_TRUE(p.closesSvg);
}

TEST(WriteSvg, StrokeAndFill) {
    const Drawing d = ReadDrawing(mojisvg_test::DumperOutput());  // 7 wide, 4 high

    // Without a width given, strokes are visible yet thin in the picture at
    // its own size, small or large.
    for (double side : {300.0, 1024.0, 4000.0}) {
        SCOPED_TRACE(side);
        SvgStyle plainStyle;
        plainStyle.longerSide = side;
        const Picture plain = ReadPicture(Svg(d, plainStyle));
        const mojisvg_test::Element* g = Find(plain, "g");
        const mojisvg_test::Element* svg = Find(plain, "svg");
        ASSERT_NE(g, nullptr);
        ASSERT_NE(svg, nullptr);
        EXPECT_EQ(g->attributes.at("fill"), "none");
        // Brings the stroke from drawing units to pixels: a width of 300 over a view of 7.5 units
        // is 40 pixels per unit, so a stroke-width of 0.05 would be 2 pixels.
        const double pixelsPerUnit = std::stod(svg->attributes.at("width")) / plain.viewBox[2];
        const double strokePixels = std::stod(g->attributes.at("stroke-width")) * pixelsPerUnit;
        EXPECT_GE(strokePixels, 1);
        EXPECT_LE(strokePixels, 4);
    }

    SvgStyle style;
    style.fill = true;
    style.strokeWidth = 0.125;
    const Picture filled = ReadPicture(Svg(d, style));
    const mojisvg_test::Element* g = Find(filled, "g");
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->attributes.at("fill"), "none");
    EXPECT_EQ(g->attributes.at("fill-rule"), "nonzero");
    EXPECT_EQ(std::stod(g->attributes.at("stroke-width")), 0.125);

    // A stroke wider than the margin would be: the view still holds it whole.
    style.strokeWidth = 3;
    const Picture wide = ReadPicture(Svg(d, style));
    ASSERT_EQ(wide.viewBox.size(), 4u);
    // Half of the stroke, 1.5, lies outside the outline. With the drawing from 0 to 7 across and
    // from -4 to 0 down, the view must reach at least from -1.5 to 8.5 and from -5.5 to 1.5.
    EXPECT_LE(wide.viewBox[0], 0 - 1.5);
    EXPECT_LE(wide.viewBox[1], -4 - 1.5);
    EXPECT_GE(wide.viewBox[0] + wide.viewBox[2], 7 + 1.5);
    EXPECT_GE(wide.viewBox[1] + wide.viewBox[3], 0 + 1.5);
}

TEST(WriteSvg, PictureSizeFollowsTheView) {
    SvgStyle style;
    style.longerSide = 500;
    const Picture p = ReadPicture(Svg(ReadDrawing(mojisvg_test::ExchangeFile()), style));
    const mojisvg_test::Element* svg = Find(p, "svg");
    ASSERT_NE(svg, nullptr);
    const double width = std::stod(svg->attributes.at("width"));
    const double height = std::stod(svg->attributes.at("height"));
    EXPECT_EQ(height, 500);  // the drawing is higher than wide
    // The tolerance leaves room for a width rounded to whole pixels: half a pixel at a height of
    // 500 shifts the ratio by only 0.001.
    EXPECT_NEAR(width / height, p.viewBox[2] / p.viewBox[3], 0.01);
}

TEST(SvgNumbers, ReadBackExactlyAndHaveNoNegativeZero) {
    for (double x : {0.0, 1.0, -2.5, 3.4502763983, 1.0 / 3, -1e-30, 1.7e38, 123456789.125}) {
        const std::string text = writers::NumberText(x);
        double back = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        // The number must use up the whole text; from_chars would otherwise stop quietly at the
        // first byte it cannot read.
        EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
        EXPECT_EQ(back, x) << text;
    }
    // Compared as text, because -0.0 == 0.0 holds and the loop's equality test could not see the
    // sign.
    EXPECT_EQ(writers::NumberText(-0.0), "0");
}

}  // namespace
