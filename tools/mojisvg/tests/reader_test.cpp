/*
 * Checks the reader against texts whose shapes are known: complete dumper and exchange samples,
 * the same samples cut into chunks, a table of short inputs, and single number tokens. Contours
 * and Segments flatten a drawing into nested vectors, so that one comparison covers the number,
 * order and coordinates of the shapes. The chunk test drives DrawingReader itself, while the other
 * tests of drawings go through ReadDrawing and also check the notes on the input kind and
 * malformed lines.
 */
#include "tools/mojisvg/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/mojisvg/tests/fixtures.h"

namespace {

using mojisvg::Drawing;
using mojisvg::DrawingReader;
using mojisvg::InputKind;
using mojisvg::ReadDrawing;
using mojisvg::ReadNotes;
using mojisvg_test::DumperOutput;
using mojisvg_test::ExchangeFile;
using mojisvg_test::PointLine;

// The contours of the drawing, each as x, y, x, y, ...
std::vector<std::vector<double>> Contours(const Drawing& d) {
    std::vector<std::vector<double>> contours;
    // Runs on from contour to contour, because the ends are offsets into one shared point list:
    // ends of 4, 8 and 11 give contours of 4, 4 and 3 points.
    std::size_t point = 0;
    for (std::size_t end : d.contourEnds) {
        contours.emplace_back();
        for (; point < end; ++point) {
            contours.back().push_back(d.points[point].x);
            contours.back().push_back(d.points[point].y);
        }
    }
    return contours;
}

// Each segment as four numbers, the x and y of its start and then of its end, in the drawing's
// order.
std::vector<std::vector<double>> Segments(const Drawing& d) {
    std::vector<std::vector<double>> segments;
    for (const mojisvg::Segment& s : d.segments) segments.push_back({s.from.x, s.from.y, s.to.x, s.to.y});
    return segments;
}

TEST(DrawingReader, DumperOutputGivesClosedContoursGroupedByGlyph) {
    ReadNotes notes;
    const Drawing d = ReadDrawing(DumperOutput(), InputKind::kDetect, &notes);
    EXPECT_EQ(notes.kind, InputKind::kPoints);
    EXPECT_EQ(notes.malformedLines, 0);
    // The repeated first point is gone from each contour.
    const std::vector<std::vector<double>> expected = {
        {0, 0, 4, 0, 4, 4, 0, 4}, {1, 1, 1, 3, 3, 3, 3, 1}, {5, 0, 7, 0, 6, 2.5}};
    EXPECT_EQ(Contours(d), expected);
    // Glyph ends count contours, not points: the square and its hole are the first two contours,
    // the triangle is the third.
    EXPECT_EQ(d.glyphEnds, (std::vector<std::size_t>{2, 3}));
    EXPECT_TRUE(d.segments.empty());
    EXPECT_EQ(d.bounds.minX, 0);
    // The bounds span both glyphs: this 7 comes from the triangle, the 4 below from the square.
    EXPECT_EQ(d.bounds.maxX, 7);
    EXPECT_EQ(d.bounds.minY, 0);
    EXPECT_EQ(d.bounds.maxY, 4);
}

TEST(DrawingReader, ExchangeFileGivesItsLineRecordsOnly) {
    ReadNotes notes;
    const Drawing d = ReadDrawing(ExchangeFile(), InputKind::kDetect, &notes);
    // The first line, "hd", does not begin like a number, which alone decides for line records.
    EXPECT_EQ(notes.kind, InputKind::kLines);
    EXPECT_EQ(notes.malformedLines, 0);
    // The CR alone after "-5 0 0 0" ends a line of its own, while each CR LF counts once.
    EXPECT_EQ(notes.lines, 9);
    const std::vector<std::vector<double>> expected = {{10, 20, 30, 40}, {-5, 0, 0, 0}, {1.5, -2.5, 3, 4}};
    EXPECT_EQ(Segments(d), expected);
    EXPECT_TRUE(d.contourEnds.empty());
    // The text record's origin (100, 50) is no part of the drawing.
    EXPECT_EQ(d.bounds.minX, -5);
    EXPECT_EQ(d.bounds.maxX, 30);
    EXPECT_EQ(d.bounds.minY, -2.5);
    EXPECT_EQ(d.bounds.maxY, 40);
}

TEST(DrawingReader, ChunksOfAnySizeGiveTheSameDrawing) {
    for (const std::string& text : {DumperOutput(), ExchangeFile()}) {
        ReadNotes wholeNotes;
        const Drawing whole = ReadDrawing(text, InputKind::kDetect, &wholeNotes);
        // Chunks of one byte split each CR LF between two calls; the longer ones cut the lines at
        // shifting places.
        for (std::size_t chunk : {1, 2, 7, 36}) {
            DrawingReader reader;
            // substr shortens the last chunk to what is left of the text.
            for (std::size_t i = 0; i < text.size(); i += chunk) reader.Feed(std::string_view(text).substr(i, chunk));
            reader.Finish();
            const Drawing& d = reader.drawing();
            EXPECT_EQ(Contours(d), Contours(whole)) << "chunk " << chunk;
            EXPECT_EQ(d.glyphEnds, whole.glyphEnds) << "chunk " << chunk;
            EXPECT_EQ(Segments(d), Segments(whole)) << "chunk " << chunk;
            // A CR LF taken for two line ends would only add empty lines, which leave an exchange
            // file's segments unchanged; the line count would still show it.
            EXPECT_EQ(reader.notes().lines, wholeNotes.lines) << "chunk " << chunk;
        }
    }
}

// The kind in given is what the caller asks for, the one in taken is what the notes must report
// afterwards. When malformed is 0, firstMalformed is 0 too.
struct ReadCase {
    const char* name;
    std::string text;
    InputKind given;
    InputKind taken;
    std::vector<std::vector<double>> contours;
    std::vector<std::vector<double>> segments;
    long long malformed;
    long long firstMalformed;
};

TEST(DrawingReader, DetectionAndMalformedLines) {
    // Its 2000 digits exceed kMaxLineBytes. The line that holds it begins with a digit, so being
    // overlong it leaves the kind open, and the "0 0" after it decides.
    const std::string longLine(2000, '1');
    const ReadCase cases[] = {
        {"empty input", "", InputKind::kDetect, InputKind::kDetect, {}, {}, 0, 0},
        {"only empty lines", "\r\n\r\n  \r\n", InputKind::kDetect, InputKind::kDetect, {}, {}, 0, 0},
        {"point lines after empty lines", "\r\n 1.0E+00  2.0E+00\r\n3 4\r\n\r\n", InputKind::kDetect,
         InputKind::kPoints, {{1, 2, 3, 4}}, {}, 0, 0},
        {"first line a line record", "1 2 3 4\r\nhq\r\n", InputKind::kDetect, InputKind::kLines, {},
         {{1, 2, 3, 4}}, 0, 0},
        {"first line a keyword", "#\r\n1 2 3 4\r\n", InputKind::kDetect, InputKind::kLines, {}, {{1, 2, 3, 4}},
         0, 0},
        {"undecided malformed line, then points", "1 2 3\r\n5 6\r\n7 8\r\n\r\n", InputKind::kDetect,
         InputKind::kPoints, {{5, 6, 7, 8}}, {}, 1, 1},
        {"malformed point lines are skipped inside a contour",
         "0 0\r\n1 x\r\n1 0\r\n1 2 3 4\r\n1 1\r\n1E+64 0\r\n0 0\r\n\r\n", InputKind::kDetect,
         InputKind::kPoints, {{0, 0, 1, 0, 1, 1}}, {}, 3, 2},
        {"a last contour without its empty line", "0 0\r\n2 0\r\n1 1", InputKind::kDetect, InputKind::kPoints,
         {{0, 0, 2, 0, 1, 1}}, {}, 0, 0},
        {"a contour of one point keeps it", "3 3\r\n3 3\r\n\r\n", InputKind::kDetect, InputKind::kPoints,
         {{3, 3}}, {}, 0, 0},
        {"line records with too few or too many numbers", "hd\r\n1 2\r\n1 2 3 4 5\r\n-1 -2 -3 -4\r\n1 2 3 z\r\n",
         InputKind::kDetect, InputKind::kLines, {}, {{-1, -2, -3, -4}}, 3, 2},
        {"an unknown keyword is passed over", "hd\r\nHS 1 2\r\nxyz\r\n", InputKind::kDetect, InputKind::kLines,
         {}, {}, 0, 0},
        {"LF and CR alone end lines too", "0 0\n2 0\r2 2\n\n", InputKind::kDetect, InputKind::kPoints,
         {{0, 0, 2, 0, 2, 2}}, {}, 0, 0},
        {"Ctrl-Z ends the input", "1 2 3 4\r\n\x1A" "5 6 7 8\r\n", InputKind::kDetect, InputKind::kLines, {},
         {{1, 2, 3, 4}}, 0, 0},
        {"an overlong line is malformed", "0 0 " + longLine + "\r\n0 0\r\n1 0\r\n\r\n", InputKind::kDetect,
         InputKind::kPoints, {{0, 0, 1, 0}}, {}, 1, 1},
        {"told points, given an exchange file", "hd\r\n1 2 3 4\r\n1 2\r\n\r\n", InputKind::kPoints,
         InputKind::kPoints, {{1, 2}}, {}, 2, 1},
        {"told lines, given point lines", "0 0\r\n1 0\r\n\r\n", InputKind::kLines, InputKind::kLines, {}, {}, 2,
         1},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReadNotes notes;
        const Drawing d = ReadDrawing(c.text, c.given, &notes);
        EXPECT_EQ(notes.kind, c.taken);
        // Both lists are compared in each case, so shapes of the kind that was not taken would
        // show as well.
        EXPECT_EQ(Contours(d), c.contours);
        EXPECT_EQ(Segments(d), c.segments);
        EXPECT_EQ(notes.malformedLines, c.malformed);
        EXPECT_EQ(notes.firstMalformedLine, c.firstMalformed);
    }
}

TEST(DrawingReader, NumberTokens) {
    struct Case {
        const char* token;
        bool valid;
        double value;
    };
    // "1E+38" and "1E+39" lie on either side of the range's upper end. "0x10" must fail although
    // strtod by itself would read it as hexadecimal, and the tab fails because it is neither a
    // digit nor a separator.
    const Case cases[] = {
        {"1.0230000000E+03", true, 1023},
        {"-1.0000000000E-03", true, -0.001},
        {"+2", true, 2},
        {".5", true, 0.5},
        {"7.", true, 7},
        {"0", true, 0},
        {"1E-40", true, 0},  // closer to zero than the smallest real
        {"1E+38", true, 1e38},
        {"1E+39", false, 0},  // beyond the range
        {"1E+64", false, 0},
        {"", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"1e", false, 0},
        {"1.2.3", false, 0},
        {"--1", false, 0},
        {"1\t", false, 0},
        {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        // No case expects this number, so a token that is accepted without its value being stored
        // fails the comparison.
        double value = -99;
        EXPECT_EQ(mojisvg::ReadNumberToken(c.token, value), c.valid);
        // For a refused token the value is left unchecked, since it may have been overwritten:
        // "1E+39" is converted before it is refused, "1e" is not.
        if (c.valid) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }
}

}  // namespace
