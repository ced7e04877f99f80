/*
 * Lays out text, supplies the look of the city groups, and paints boxes and signs into a Cairo
 * context the caller owns. Paragraph draws what Wrap breaks up, and Wrap works on the pieces from
 * SplitLines. A group number from the city table selects both a colour and an emblem. DialogBody
 * and SignBody stack filled shapes from back to front, so the order of their calls matters.
 * MakeInParallel stands apart and shares numbered jobs out among four threads.
 */
#include "tools/assetgen/common.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <thread>

namespace assetgen {

// An empty piece between two separators is kept, but not one after the last separator: "a||b"
// gives three lines, "a|" gives one, and an empty text none.
std::vector<std::string> SplitLines(const std::string& text, char sep)
{
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line, sep)) out.push_back(line);
    return out;
}

std::vector<std::string> Wrap(cairo_t* cr, const std::string& text, double width, double size, Font font)
{
    std::vector<std::string> lines;
    for (const std::string& para : SplitLines(text)) {
        std::stringstream words(para);
        std::string word, line;
        while (words >> word) {
            std::string test = line.empty() ? word : line + " " + word;
            // The empty-line test gives a word wider than the limit a line of its own, instead of
            // pushing a blank line before it.
            if (!line.empty() && TextWidth(cr, test, size, font) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = test;
            }
        }
        // Runs for an empty paragraph as well, which keeps a blank line in the result.
        lines.push_back(line);
    }
    return lines;
}

void Paragraph(cairo_t* cr, const std::string& text, double cx, double y, double width, double size, Font font,
               Rgb colour, double lineGap)
{
    for (const std::string& line : Wrap(cr, text, width, size, font)) {
        Text(cr, line, cx, y, size, font, colour);
        // Blank lines draw nothing but still move down; at size 20 and gap 1.3 the step is 26.
        y += size * lineGap;
    }
}

// Groups are not contiguous: Boston (6) follows the group 5 entries and Washington D.C. (1) closes
// the table, so take the group from the entry, not from an index range.
const City kCities[30] = {
    {"Seattle", 1},       {"San Francisco", 1},   {"Richmond", 1},    {"Raleigh", 1},
    {"Jefferson City", 1}, {"Albuquerque", 2},    {"Phoenix", 2},     {"Dallas", 2},
    {"Carson City", 2},   {"San Antonio", 2},     {"Indianapolis", 4}, {"Topeka", 4},
    {"Oklahoma City", 4}, {"Lincoln", 4},         {"Des Moines", 4},  {"Bismark", 3},
    {"Helena", 3},        {"Minneapolis", 3},     {"Denver", 3},      {"Anchorage", 3},
    {"New York", 6},      {"Chicago", 6},         {"Detroit", 6},     {"Los Angeles", 6},
    {"Pittsburgh", 6},    {"San Diego", 5},       {"Myrtle Beach", 5}, {"Miami", 5},
    {"Boston", 6},        {"Washington D.C.", 1},
};

// An unknown group gets teal here, whereas GroupEmblem gives it the same skyline as group 6.
Rgb GroupColour(int group)
{
    switch (group) {
    case 1: return Hex(0x4E9A4A);
    case 2: return Hex(0xB0673A);
    case 3: return Hex(0x4F86B8);
    case 4: return Hex(0xD0A035);
    case 5: return Hex(0xE0964A);
    case 6: return Hex(0x5A5F6B);
    default: return pal::teal;
    }
}

// Shapes are drawn around the origin in a box of about 40 units and scaled by s / 40, line widths
// included: s = 80 makes the 6-unit trunk 12 wide. The outer save and restore undo the transform,
// colour and line settings, but Cairo does not save the path, so each case must end by filling or
// stroking its own.
void GroupEmblem(cairo_t* cr, int group, double cx, double cy, double s)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s / 40.0, s / 40.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    switch (group) {
    case 1:  // pine tree
        SetColor(cr, Hex(0x7A5230));
        cairo_rectangle(cr, -3, 8, 6, 12);
        cairo_fill(cr);
        SetColor(cr, Hex(0x3E8A3E));
        // The tiers start at -18, -9 and 0 and are 14 tall, so neighbours overlap by 5. The lowest
        // also hides the top of the trunk, which is painted first.
        for (int i = 0; i < 3; ++i) {
            double y = -18 + i * 9, hw = 8 + i * 4;
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, hw, y + 14);
            cairo_line_to(cr, -hw, y + 14);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        break;
    case 2:  // cactus
        SetColor(cr, Hex(0x4F8F45));
        cairo_set_line_width(cr, 9);
        cairo_move_to(cr, 0, 19);
        cairo_line_to(cr, 0, -16);
        cairo_move_to(cr, -12, -6);
        cairo_line_to(cr, -12, 3);
        cairo_line_to(cr, 0, 3);
        cairo_move_to(cr, 12, -10);
        cairo_line_to(cr, 12, -1);
        cairo_line_to(cr, 0, -1);
        cairo_stroke(cr);
        break;
    case 3:  // snowflake
        SetColor(cr, Hex(0x3F78B0));
        cairo_set_line_width(cr, 3.5);
        for (int i = 0; i < 6; ++i) {
            double a = i * M_PI / 3;
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, 18 * std::cos(a), 18 * std::sin(a));
            double bx = 11 * std::cos(a), by = 11 * std::sin(a);
            cairo_move_to(cr, bx, by);
            cairo_line_to(cr, bx + 6 * std::cos(a + 0.8), by + 6 * std::sin(a + 0.8));
            cairo_move_to(cr, bx, by);
            cairo_line_to(cr, bx + 6 * std::cos(a - 0.8), by + 6 * std::sin(a - 0.8));
        }
        cairo_stroke(cr);
        break;
    case 4:  // wheat ear
        SetColor(cr, Hex(0xB8862B));
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, 0, 20);
        cairo_line_to(cr, 0, -18);
        cairo_stroke(cr);
        for (int i = 0; i < 5; ++i) {
            double y = -14 + i * 7;
            for (int side = -1; side <= 1; side += 2) {
                cairo_save(cr);
                cairo_translate(cr, side * 5, y);
                cairo_rotate(cr, side * 0.6);
                cairo_scale(cr, 1, 2);
                cairo_arc(cr, 0, 0, 3, 0, 2 * M_PI);
                // Cairo has already fixed the path under the tilted, stretched transform, so
                // restoring before the fill leaves the ellipse as it is.
                cairo_restore(cr);
                cairo_fill(cr);
            }
        }
        break;
    case 5:  // sun over a wave
        SetColor(cr, Hex(0xF0A030));
        cairo_arc(cr, 0, -4, 10, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_line_width(cr, 3);
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4;
            cairo_move_to(cr, 13 * std::cos(a), -4 + 13 * std::sin(a));
            cairo_line_to(cr, 18 * std::cos(a), -4 + 18 * std::sin(a));
        }
        cairo_stroke(cr);
        SetColor(cr, Hex(0x3C8FC0));
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, -19, 15);
        cairo_curve_to(cr, -12, 9, -6, 21, 0, 15);
        // The control points (-6, 21) and (6, 9) mirror each other about (0, 15), so the two
        // curves join without a kink.
        cairo_curve_to(cr, 6, 9, 12, 21, 19, 15);
        cairo_stroke(cr);
        break;
    default:  // city skyline
        SetColor(cr, Hex(0x4A5060));
        // Each row is left, top and width. A height of 20 - top puts all the feet on one line, and
        // the next building starts where the last one ends.
        const double b[][3] = {{-19, -6, 8}, {-11, -18, 9}, {-2, -10, 7}, {5, -20, 8}, {13, -8, 7}};
        for (auto& t : b) {
            cairo_rectangle(cr, t[0], t[1], t[2], 20 - t[1]);
            cairo_fill(cr);
        }
        SetColor(cr, Hex(0xF6D36B));
        for (auto& t : b)
            for (double y = t[1] + 3; y < 16; y += 6) {
                cairo_rectangle(cr, t[0] + 2, y, 2, 2);
                cairo_rectangle(cr, t[0] + t[2] - 4, y, 2, 2);
            }
        cairo_fill(cr);
        break;
    }
    cairo_restore(cr);
}

void DialogBody(cairo_t* cr, double w, double h)
{
    // On small boxes the radius follows the shorter side: 400 by 60 gives 15 instead of 22.
    double r = std::min(22.0, std::min(w, h) / 4);
    Panel(cr, 0, 0, w, h, r, Hex(0xF3C35A), Hex(0xC98A2E), Hex(0x6B3F1D), 2);
    RoundRect(cr, 7, 7, w - 14, h - 14, r - 6);
    VerticalGradient(cr, 7, h - 7, Hex(0x2F6F7E), Hex(0x1B3F4E));
    cairo_fill(cr);
    // a faint inner line and a soft glow at the top
    RoundRect(cr, 11.5, 11.5, w - 23, h - 23, r - 9);
    SetColor(cr, Hex(0x7FB7C0), 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, 0, 10, w / 2, 0, w * 0.6);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.8, 0.18);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.95, 0.8, 0.0);
    // The glow is filled through the same inset shape as the body, so it does not spill onto the
    // rim.
    RoundRect(cr, 7, 7, w - 14, h - 14, r - 6);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void SignBody(cairo_t* cr, double x, double y, double w, double h, double r, Rgb rim)
{
    Panel(cr, x, y, w, h, r, Lighter(rim, 0.15), Darker(rim, 0.15), Darker(rim, 0.45), 2);
    RoundRect(cr, x + 6, y + 6, w - 12, h - 12, std::max(2.0, r - 5));
    VerticalGradient(cr, y + 6, y + h - 6, pal::cream, pal::sand);
    cairo_fill(cr);
    // small rivets in the corners
    if (w > 120 && h > 60) {
        for (double cx : {x + 14, x + w - 14})
            for (double cy : {y + 14, y + h - 14}) {
                cairo_arc(cr, cx, cy, 2.5, 0, 2 * M_PI);
                SetColor(cr, Darker(rim, 0.3));
                cairo_fill(cr);
            }
    }
}

// Phase 0 puts the middle of the band 0.3 widths left of the picture and phase 1 the same distance
// past its right edge: for w = 200, from -60 to 260.
void Shine(cairo_t* cr, double w, double h, double phase)
{
    double cx = -w * 0.3 + phase * w * 1.6;
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - 30, 0, cx + 30, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    // ATOP tints covered pixels and keeps their alpha, so the shape must be drawn first and its
    // transparent surroundings stay clear. Afterwards the operator is OVER, whatever the caller
    // had set.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pattern_destroy(p);
}

// make runs on several threads at once, so anything its calls share needs its own protection. With
// count 0 nothing runs and the answer is true.
bool MakeInParallel(std::size_t count, const std::function<std::string(std::size_t)>& make)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex report;
    auto work = [&] {
        // next++ hands an index to one worker only. The failure flag is checked between jobs, so
        // those already running finish and may report failures of their own.
        for (std::size_t i = next++; i < count && !failed; i = next++) {
            const std::string why = make(i);
            if (!why.empty()) {
                std::lock_guard<std::mutex> lock(report);
                std::fprintf(stderr, "assetgen: %s\n", why.c_str());
                failed = true;
            }
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) workers.emplace_back(work);
    // The workers use this function's locals by reference, so they must be joined before it
    // returns; destroying a joinable thread would also end the program.
    for (auto& t : workers) t.join();
    return !failed;
}

}  // namespace assetgen
