/*
 * Turns runs of points into G-code for a mill or a laser. Begin writes the comments, the modes and
 * a first Lift. Each run then goes through TravelTo, Lower, CutTo for its points and Lift, and End
 * closes the program. The machine setting picks Z moves or laser switching in Lift and Lower,
 * while feedSet_ carries from Lower to CutTo whether the feed must be written again.
 */
#include "writers/gcode.h"

#include <algorithm>
#include <string_view>

#include "writers/number_text.h"

namespace writers {

namespace {

constexpr int kDecimals = 3;  // of coordinates and heights, in mm

}  // namespace

GcodeWriter::GcodeWriter(const GcodeSettings& settings, util::OutputBuffer& out)
    : PlotWriter(out), settings_(settings) {}

void GcodeWriter::AppendComment(const std::string& text) {
    // A comment ends at the first ")" and cannot hold another "(": brackets
    // stand in for them, "?" for control characters.
    std::string line = "(";
    // "a(b)" becomes "(a[b])". A line break in the text would otherwise end the comment's line and
    // leave the rest to be read as code.
    for (char c : text) {
        if (c == '(') {
            c = '[';
        } else if (c == ')') {
            // Where char is signed, bytes from 0x80 up are negative; without the cast they would
            // all count as control characters.
            c = ']';
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
        line += c;
    }
    line += ")\n";
    out_.Append(line);
}

// The code must have exactly two characters, as the copy takes that many.
void GcodeWriter::AppendMove(const char* code, layout::Point p, bool feed) {
    char line[2 * kFixedTextSize + 16];
    char* end = std::copy(code, code + 2, line);
    end = std::copy(" X", " X" + 2, end);
    end = PutFixed(end, p.x, kDecimals);
    end = std::copy(" Y", " Y" + 2, end);
    end = PutFixed(end, p.y, kDecimals);
    out_.Append(std::string_view(line, static_cast<std::size_t>(end - line)));
    if (feed) {
        out_.Append(" F");
        AppendFixed(settings_.feed, kDecimals, true);
    }
    out_.AppendByte('\n');
}

void GcodeWriter::Begin() {
    for (const std::string& comment : settings_.comments) AppendComment(comment);
    const bool mill = settings_.machine == Machine::kMill;
    // This comment stays open across the appends below, up to the ")" before G21.
    out_.Append(mill ? "(mill: safe Z " : "(laser: power S");
    if (mill) {
        AppendFixed(settings_.safeZ, kDecimals, true);
        out_.Append(" mm, depth ");
        AppendFixed(settings_.depth, kDecimals, true);
        out_.Append(" mm, plunge ");
        AppendFixed(settings_.plunge, kDecimals, true);
        out_.Append(" mm/min, feed ");
    } else {
        AppendFixed(settings_.power, kDecimals, true);
        out_.Append(settings_.constantPower ? " M3, feed " : " M4, feed ");
    }
    AppendFixed(settings_.feed, kDecimals, true);
    out_.Append(" mm/min");
    if (mill && settings_.spindle) {
        out_.Append(", spindle ");
        AppendFixed(*settings_.spindle, kDecimals, true);
        out_.Append(" rpm");
    }
    out_.Append(")\nG21 G90 G17\n");
    // Follows G21 and G90, so that Z is read as absolute mm, and precedes M3, so that the spindle
    // starts with the tool raised.
    Lift();  // the tool at the safe height, the laser off
    if (mill && settings_.spindle) {
        out_.Append("M3 S");
        AppendFixed(*settings_.spindle, kDecimals, true);
        out_.AppendByte('\n');
    }
}

void GcodeWriter::End() {
    // Finishes a run still open before the spindle stops.
    EndRun();
    if (settings_.machine == Machine::kMill && settings_.spindle) out_.Append("M5\n");
    out_.Append("M2\n");
}

void GcodeWriter::Lift() {
    if (settings_.machine == Machine::kMill) {
        out_.Append("G0 Z");
        AppendFixed(settings_.safeZ, kDecimals);
        out_.AppendByte('\n');
    } else {
        // Here M5 turns the laser off; in End it stops the mill's spindle.
        out_.Append("M5\n");
    }
}

void GcodeWriter::TravelTo(layout::Point p) { AppendMove("G0", p, false); }

void GcodeWriter::Lower() {
    if (settings_.machine == Machine::kMill) {
        out_.Append("G1 Z");
        AppendFixed(settings_.depth, kDecimals);
        out_.Append(" F");
        AppendFixed(settings_.plunge, kDecimals, true);
        out_.AppendByte('\n');
        // The plunge's F replaced the modal feed, so the next CutTo must restate the cut feed. A
        // laser's Lower writes no F, so its feed appears only on the file's first cut.
        feedSet_ = false;
    } else {
        out_.Append(settings_.constantPower ? "M3 S" : "M4 S");
        AppendFixed(settings_.power, kDecimals, true);
        out_.AppendByte('\n');
    }
}

void GcodeWriter::CutTo(layout::Point p) {
    AppendMove("G1", p, !feedSet_);
    feedSet_ = true;
}

}  // namespace writers
