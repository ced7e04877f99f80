// Buttons, boxes, digits and signs: everything drawn on top of the play field and the screens.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "tools/assetgen/common.h"

namespace assetgen {
namespace {

// Runs a printf-style pattern over one integer. The pattern must hold a single int conversion, as
// "x%d" and "+%d SEC" do in Sign: Format("+%d SEC", 5) gives "+5 SEC". Snprintf stops at the
// buffer size, so a longer result is cut to 31 characters instead of running past it.
std::string Format(const char* format, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

struct ButtonLook {
    Rgb base, rim, text;
};
// Picks the resting colours for a style. StateColours then changes them for the frame, so callers
// run LookOf first and StateColours second.
ButtonLook LookOf(const std::string& style)
{
    if (style == "green") return {Hex(0x4FA04A), Hex(0x2D5E2B), pal::white};
    if (style == "red") return {Hex(0xD0573A), Hex(0x7A2A18), pal::white};
    if (style == "big") return {Hex(0xF08A2C), Hex(0x8A4712), pal::white};
    // Every other style ends here, including "round", "tiny" and the empty name SizeButton passes,
    // so a misspelt style shows up as a teal button and not as an error.
    return {Hex(0x2E8A98), Hex(0x164C55), pal::white};
}

// Frame 1 normal, 2 pressed, 3 disabled, 4 lit (hovered or flashing).
void StateColours(int frame, ButtonLook& look, double& textShift)
{
    // Written for every frame before any test, because the callers declare their shift without a
    // value and rely on this to fill it. Frame 1 leaves the look as it came in.
    textShift = 0;
    if (frame == 2) {
        look.base = Darker(look.base, 0.18);
        textShift = 1;
    } else if (frame == 3) {
        // A weighted grey, with weights that add up to 1 so brightness stays in range. The red
        // style 0xD0573A (208, 87, 58) gives 114.4 + 26.1 + 8.7, about 149. The sand mixed in next
        // keeps the disabled button warm instead of a dead grey.
        double g = 0.55 * look.base.r + 0.3 * look.base.g + 0.15 * look.base.b;
        look.base = Mix({g, g, g}, pal::sand, 0.35);
        look.rim = Hex(0x7D7468);
        look.text = Hex(0xEDE6DA);
    } else if (frame == 4) {
        look.base = Lighter(look.base, 0.22);
    }
}

// Draws the face first, then either an arrow or lines of text on top. The "tiny" style paints
// itself completely and returns early, so the panel, glow and label code below never sees it.
void Button(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    std::string style = e.Arg("style");
    ButtonLook look = LookOf(style);
    double shift;
    StateColours(frame, look, shift);
    if (style == "tiny") {  // window buttons of the play screen
        RoundRect(cr, 0, 0, w, h, 2);
        SetColor(cr, frame == 3 ? Hex(0x8C857A) : frame == 4 ? Hex(0xF6C445) : Hex(0xE9D9B8));
        cairo_fill(cr);
        SetColor(cr, pal::ink);
        cairo_set_line_width(cr, 1.4);
        if (e.Arg("text") == "x") {
            cairo_move_to(cr, 2.5, 2.5), cairo_line_to(cr, w - 2.5, h - 2.5);
            cairo_move_to(cr, w - 2.5, 2.5), cairo_line_to(cr, 2.5, h - 2.5);
        } else {
            cairo_move_to(cr, 2.5, h - 3), cairo_line_to(cr, w - 2.5, h - 3);
        }
        cairo_stroke(cr);
        return;
    }
    // A round button gets half its shorter side, which makes a full circle when it is square.
    // Others get 10, or half the height when that is less: a height of 16 gives 8, a height of 40
    // gives 10.
    double r = style == "round" ? std::min(w, h) / 2.0 : std::min(h / 2.0, 10.0);
    if (frame == 4) {  // a warm glow ring when lit
        RoundRect(cr, 0, 0, w, h, r);
        SetColor(cr, pal::gold);
        cairo_fill(cr);
        // The face is inset by 2 on each side over the gold shape, and its corner radius drops by
        // the same 2, so the ring keeps an even width round the corners.
        Panel(cr, 2, 2, w - 4, h - 4, r - 2, Lighter(look.base, 0.25), look.base, look.rim, 2);
    } else {
        // A pressed face gets no extra darkening at its lower end, since StateColours has already
        // darkened the base by 0.18.
        Panel(cr, 0, 0, w, h, r, Lighter(look.base, 0.22), Darker(look.base, frame == 2 ? 0.0 : 0.1), look.rim, 2);
    }
    std::string arrow = e.Arg("text");
    if (style == "round" && (arrow == "<" || arrow == ">" || arrow == "^" || arrow == "v")) {
        // The arrow is drawn once, pointing right, and turned into place. Cairo's y axis runs
        // down, so a positive angle turns clockwise and a quarter turn makes "v" point down.
        double turn = arrow == ">" ? 0 : arrow == "v" ? M_PI / 2 : arrow == "<" ? M_PI : -M_PI / 2;
        cairo_save(cr);
        cairo_translate(cr, w / 2.0 + shift, h / 2.0 + shift);
        cairo_rotate(cr, turn);
        double r = w * 0.22;
        cairo_move_to(cr, r, 0);
        cairo_line_to(cr, -r * 0.6, -r * 0.9);
        cairo_line_to(cr, -r * 0.6, r * 0.9);
        cairo_close_path(cr);
        // Restoring puts back the unturned axes but keeps the path, which cairo does not store
        // with the saved state. The fill and stroke below therefore still find the arrow.
        cairo_restore(cr);
        SetColor(cr, look.text);
        cairo_fill_preserve(cr);
        SetColor(cr, Darker(look.rim, 0.2));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        return;
    }
    std::vector<std::string> lines = SplitLines(e.Arg("text"));
    bool big = style == "big";
    // Text size follows the button height: 0.52 of it for "big", 0.3 when a plain label has
    // several lines, 0.44 for a single line. At a height of 40 the last two are 12 and 17.6.
    double size = big ? h * 0.52 : lines.size() > 1 ? h * 0.3 : h * 0.44;
    Font font = big || style == "round" ? Font::Title : Font::Text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Spreads the lines evenly about the middle. With two lines of size 12 the offsets are
        // -6.9 and +6.9; a single line gets 0. Dividing by 2.0 moves the sum into double before
        // the subtraction, so the unsigned index cannot wrap for the upper lines.
        double cy = h / 2.0 + shift + (i - (lines.size() - 1) / 2.0) * size * 1.15;
        Text(cr, lines[i], w / 2.0 + shift, cy, size, font, look.text, Darker(look.rim, 0.2),
             frame == 3 ? 0 : 1.6, w - 16);
    }
}
// The static object hands the name and the painter to RegisterImage while the program initialises.
// Nothing else in this file refers to Button, so this line is its only link to the rest. Painters
// all share the same parameter list: context, entry, frame, width, height.
RegisterImage button("button", Button);

// The car-size buttons of the CREATE screen: a car shape at the left, the label beside it;
// the right part stays free for the count the screen prints there. The game centres the four
// buttons on points of its own (at=x,y); to stand in one even column they show a common width
// and even gaps (box=left,top,width,height on the screen), the rest of the frame clear.
void SizeButton(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    ButtonLook look = LookOf("");
    double shift;
    StateColours(frame, look, shift);
    double ax = w / 2.0, ay = h / 2.0, bx = 0, by = 0, bw = w, bh = h;
    if (std::sscanf(e.Arg("at").c_str(), "%lf,%lf", &ax, &ay) == 2 &&
        std::sscanf(e.Arg("box").c_str(), "%lf,%lf,%lf,%lf", &bx, &by, &bw, &bh) == 4) {
        // the frame's hot spot is its centre (whole pixels), which the game puts at `at`
        bx -= ax - w / 2, by -= ay - h / 2;
    }
    cairo_translate(cr, bx, by);
    Panel(cr, 0, 0, bw, bh, 12, Lighter(look.base, 0.22), Darker(look.base, 0.1), look.rim, 2);
    int car = static_cast<int>(e.Num("car", 1));
    // the car's outline in the proportions of its picture (144x288, 240x288, 288x144, 288x240)
    double cw = car == 1 ? 26 : car == 2 ? 42 : 56, ch = car == 1 || car == 2 ? 52 : car == 3 ? 28 : 44;
    double x = 14 + shift, y = (bh - ch) / 2 - 8 + shift;
    RoundRect(cr, x, y, cw, ch, 4);
    SetColor(cr, frame == 3 ? Hex(0x9C958A) : Hex(0xC8432B));
    cairo_fill(cr);
    RoundRect(cr, x + 4, y + 4, cw - 8, ch - 8, 2);
    SetColor(cr, pal::cream);
    cairo_fill(cr);
    // the label runs across the button's foot (a label centred under the outline would pass its left edge)
    Text(cr, e.Arg("text"), bw / 2.0 + shift, bh - 14 + shift, 12, Font::Text, look.text, Darker(look.rim, 0.2), 1.2, bw - 16);
}
RegisterImage sizebutton("sizebutton", SizeButton);

// The two big mode cards of the mode choice.
void ModeButton(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    // Mode 1 is the scenic card; any other value, or none, draws the race card. This one flag
    // decides both the colours and the emblem, so the two cannot disagree.
    bool scenic = e.Num("mode") == 1;
    ButtonLook look = scenic ? LookOf("green") : LookOf("red");
    double shift;
    StateColours(frame, look, shift);
    if (frame == 4) {
        RoundRect(cr, 0, 0, w, h, 18);
        SetColor(cr, pal::gold);
        cairo_fill(cr);
    }
    // In the lit frame the card shrinks by 3 on each side, which leaves the gold shape already
    // painted beneath showing as a ring.
    double in = frame == 4 ? 3 : 0;
    Panel(cr, in, in, w - 2 * in, h - 2 * in, 16, Lighter(look.base, 0.25), Darker(look.base, 0.12), look.rim, 2);
    // emblem: a tree for the scenic ride, a stopwatch for the race
    double ex = 62 + shift, ey = h / 2.0 + shift;
    cairo_arc(cr, ex, ey, 40, 0, 2 * M_PI);
    SetColor(cr, frame == 3 ? Hex(0xD8D0C2) : pal::cream);
    cairo_fill(cr);
    if (scenic) {
        GroupEmblem(cr, 1, ex, ey, 52);
    } else {
        SetColor(cr, pal::ink);
        cairo_set_line_width(cr, 4);
        cairo_arc(cr, ex, ey + 3, 22, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_rectangle(cr, ex - 5, ey - 28, 10, 7);
        cairo_fill(cr);
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, ex, ey + 3);
        cairo_line_to(cr, ex + 10, ey - 9);
        cairo_stroke(cr);
    }
    // The words get the column from 128 to w - 12, clear of the emblem disc that ends at 102. With
    // w = 400 the centre is 258 and the width limit 250, so text stays between 133 and 383.
    Text(cr, e.Arg("text"), 128 + (w - 140) / 2.0 + shift, 44 + shift, 36, Font::Title, look.text, Darker(look.rim, 0.3), 2,
         w - 150);
    Paragraph(cr, e.Arg("sub"), 128 + (w - 140) / 2.0 + shift, 82 + shift, w - 150, 14, Font::Text,
              frame == 3 ? Hex(0xF0EAE0) : pal::cream);
}
RegisterImage modebutton("modebutton", ModeButton);

void CheckBox(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    // The empty box is drawn for every frame and frame 2 adds the tick, so both states line up
    // exactly when one replaces the other.
    Panel(cr, 0, 0, w, h, 5, pal::cream, pal::sand, Hex(0x6B3F1D), 2);
    if (frame == 2) {
        SetColor(cr, Hex(0x2F8A3A));
        cairo_set_line_width(cr, 3.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, w * 0.22, h * 0.52);
        cairo_line_to(cr, w * 0.42, h * 0.74);
        cairo_line_to(cr, w * 0.8, h * 0.26);
        cairo_stroke(cr);
    }
}
RegisterImage checkbox("checkbox", CheckBox);

// One entry supplies both parts of the control: frame 2 is the track, any other frame is the knob
// that moves along it. Width and height are those of the part being drawn.
void Slider(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    if (frame == 2) {  // the track
        RoundRect(cr, 0, 0, w, h, h / 2.0);
        SetColor(cr, Hex(0x10282F));
        cairo_fill(cr);
        RoundRect(cr, 2, 2, w - 4, h - 4, h / 2.0 - 2);
        VerticalGradient(cr, 2, h - 2, Hex(0x0B1D22), Hex(0x3D6E78));
        cairo_fill(cr);
        return;
    }
    Panel(cr, 0, 0, w, h, 6, Lighter(pal::gold, 0.3), Hex(0xD99A2B), Hex(0x6B3F1D), 2);
    SetColor(cr, Hex(0x8A5A1E));
    cairo_set_line_width(cr, 1.5);
    // Three grip lines at 4 left of the middle, on it and 4 right of it. They are collected in one
    // path and drawn by the single stroke after the loop.
    for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr, w / 2.0 + i * 4, 8);
        cairo_line_to(cr, w / 2.0 + i * 4, h - 8);
    }
    cairo_stroke(cr);
}
RegisterImage slider("slider", Slider);

// Paints a sunken area with a gold rim. The corners given are those of the inner area; the rim
// reaches 3 further out on each side, so neighbouring fields need more than 6 between them to stay
// apart.
void Field(cairo_t* cr, double x1, double y1, double x2, double y2, Rgb colour)
{
    RoundRect(cr, x1 - 3, y1 - 3, x2 - x1 + 6, y2 - y1 + 6, 5);
    SetColor(cr, Hex(0xE0B050));
    cairo_fill(cr);
    cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
    SetColor(cr, colour);
    cairo_fill(cr);
}

// A dialog box picture: title, text and labels printed where the dialog puts its controls.
void Box(cairo_t* cr, const Entry& e, int, int w, int h)
{
    // The body goes down first because everything after it is painted over it. All positions from
    // the entry are in the picture's own coordinates, from its top left corner.
    DialogBody(cr, w, h);
    std::string title = e.Arg("title");
    // The body text starts at 62, or at 88 when a title and its rule take up the space above.
    double textTop = 62;
    if (!title.empty()) {
        Text(cr, title, w / 2.0, 38, 30, Font::Title, pal::gold, Hex(0x3A2410), 2.2, w - 60);
        SetColor(cr, pal::gold, 0.6);
        cairo_rectangle(cr, w * 0.2, 62, w * 0.6, 1.5);
        cairo_fill(cr);
        textTop = 88;
    }
    std::string text = e.Arg("text");
    if (!text.empty()) Paragraph(cr, text, w / 2.0, textTop, w - 60, 15, Font::Text, pal::cream);
    for (const std::string& f : e.All("field")) {
        double x1, y1, x2, y2;
        // The line counts only if all four numbers were read. Otherwise some of the coordinates
        // would hold no value, so an incomplete entry is left out without a message.
        if (std::sscanf(f.c_str(), "%lf,%lf,%lf,%lf", &x1, &y1, &x2, &y2) == 4) Field(cr, x1, y1, x2, y2, Hex(0x080808));
    }
    // Same layout and rule as "field", but pale inside. Digits uses this same pale colour in its
    // clearing frame, so change the two together.
    for (const std::string& f : e.All("well")) {
        double x1, y1, x2, y2;
        if (std::sscanf(f.c_str(), "%lf,%lf,%lf,%lf", &x1, &y1, &x2, &y2) == 4) Field(cr, x1, y1, x2, y2, Hex(0xF7E6C4));
    }
    for (const std::string& l : e.All("label")) {
        double x, y;
        int used = 0;
        // %n stores how many characters were read but is not counted in sscanf's result, hence the
        // test for 2. It stays 0 when the second comma is missing, hence the second test. For
        // "98,108,Full screen" it is 7, and the label is everything from there on, further commas
        // included.
        if (std::sscanf(l.c_str(), "%lf,%lf,%n", &x, &y, &used) >= 2 && used > 0)
            Text(cr, l.substr(static_cast<size_t>(used)), x, y, 14, Font::Text, pal::cream, {0, 0, 0}, 0, 0, -1);
    }
    // The options page has a fixed layout instead of label entries. These numbers must agree with
    // where the dialog puts its check boxes and sliders.
    if (e.Arg("layout") == "options") {
        const struct { double y; const char* text; } rows[] = {
            {108, "Full screen"}, {126, "Show gameplay tips"}, {162, "Always fetch new pictures"},
            {180, "Never fetch new pictures"}, {216, "Always connected to the Internet"},
            {234, "Turn world records off"}, {270, "Show custom pictures on cars"}};
        for (auto& row : rows) Text(cr, row.text, 98, row.y, 14, Font::Text, pal::cream, {0, 0, 0}, 0, 0, -1);
        const char* groups[] = {"DISPLAY", "PICTURES", "ON-LINE", "CARS"};
        // Paired by index with the group names above. Each heading stands 18 above the first row
        // of its group: 90 over 108, 144 over 162, 198 over 216, 252 over 270.
        const double gy[] = {90, 144, 198, 252};
        for (int i = 0; i < 4; ++i) Text(cr, groups[i], 40, gy[i], 11, Font::Text, pal::gold, {0, 0, 0}, 0, 0, -1);
        Text(cr, "SOUND EFFECTS", w / 2.0, 350, 14, Font::Text, pal::gold);
        Text(cr, "MUSIC", w / 2.0, 418, 14, Font::Text, pal::gold);
        // The minus and plus marks for the two sliders, each pair 26 below its heading: 350 gives
        // 376 and 418 gives 444.
        for (double y : {376.0, 444.0}) {
            Text(cr, "-", 46, y, 16, Font::Text, pal::cream);
            Text(cr, "+", 330, y, 16, Font::Text, pal::cream);
        }
    }
}
RegisterImage box("box", Box);

void Header(cairo_t* cr, const Entry& e, int, int w, int h)
{
    // a ribbon with folded ends
    SetColor(cr, Hex(0x9A4A1A));
    // Draws the left tail, then its mirror image. The tails reach in to 34 while the front panel
    // starts at 20, so the panel painted afterwards hides their inner ends. The notch point, 8 in
    // from the edge, cuts the swallowtail.
    for (int side = 0; side < 2; ++side) {
        double inner = side ? w - 34 : 34, outer = side ? w : 0, notch = side ? w - 8 : 8;
        cairo_move_to(cr, inner, 8);
        cairo_line_to(cr, outer, 8);
        cairo_line_to(cr, notch, h / 2.0 + 4);
        cairo_line_to(cr, outer, h - 2);
        cairo_line_to(cr, inner, h - 2);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    Panel(cr, 20, 0, w - 40, h - 6, 8, Hex(0xF8D26A), Hex(0xE09A30), Hex(0x7A3E14), 2);
    // Centred on h - 6, the height of the front panel, not on the whole picture, which also holds
    // the tails hanging lower.
    Text(cr, e.Arg("text"), w / 2.0, (h - 6) / 2.0, 22, Font::Title, Hex(0x4A2410), pal::cream, 1.2, w - 70);
}
RegisterImage header("header", Header);

void Working(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    DialogBody(cr, w, h);
    // Frame 1 is the high-score notice and any other frame the picture notice. Both share a body,
    // so switching frames changes only the words and the count field.
    if (frame == 1) {
        Text(cr, "HIGH SCORES", w / 2.0, 38, 28, Font::Title, pal::gold, Hex(0x3A2410), 2);
        Text(cr, "Sending and fetching world records...", w / 2.0, 76, 15, Font::Text, pal::cream);
    } else {
        Text(cr, "NEW PICTURES", w / 2.0, 38, 28, Font::Title, pal::gold, Hex(0x3A2410), 2);
        Text(cr, "Fetching car pictures...", w / 2.0, 76, 15, Font::Text, pal::cream);
        // Field adds its rim of 3, so the gold starts at 249, just right of the label that ends at
        // 244. These are fixed numbers and do not follow w, because the count is printed at a
        // fixed place too.
        Field(cr, 252, 144, 280, 162, Hex(0xF7E6C4));  // the count is printed at (262 | 270, 153)
        // The label goes left of the field, which sits right of the centre: together they are centred.
        Text(cr, "Pictures so far:", 244, 153, 14, Font::Text, pal::cream, {0, 0, 0}, 0, 200, 1);
    }
}
RegisterImage working("working", Working);

void Spinner(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    for (int i = 0; i < 10; ++i) {
        // Ten dots, 36 degrees apart. Taking off a quarter turn puts dot 0 at the top, and the
        // rest follow clockwise.
        double a = i * 2 * M_PI / 10 - M_PI / 2;
        // Counts how many places a dot lies behind the bright one, which moves two places a frame
        // and so comes round after five. In frame 1 dot 0 has age 0 and dot 9 has (0 - 9 + 20) %
        // 10 = 1. Adding 20 keeps the left side of % from going negative.
        int age = ((frame - 1) * 2 - i + 20) % 10;  // the bright dot moves round
        // Brightness falls 1, 0.78, 0.56, 0.34 over the tail and stays at 0.15 for the other six
        // dots. The same value sets the radius, from 6 down to 4.3.
        double t = age < 4 ? 1.0 - age * 0.22 : 0.15;
        cairo_arc(cr, w / 2.0 + 22 * std::cos(a), h / 2.0 + 22 * std::sin(a), 4 + 2 * t, 0, 2 * M_PI);
        SetColor(cr, Mix(Hex(0x6E9AA2), pal::gold, t));
        cairo_fill(cr);
    }
}
RegisterImage spinner("spinner", Spinner);

// Indexed directly by frame, which runs from 1 to 7, so the first slot only holds the place of 0.
// Adjacent literals join into one tip and the comma ends it; a lost comma would merge two tips and
// move all later ones. A new tip also needs the "OF 7" in Tip changed and a case in TipPicture.
const char* kTips[] = {
    "",
    "Click a piece on the belt to pick it up, then click a car to drop it in. Every row you "
    "complete multiplies the points of that piece!",
    "Every car has a timer. Keep your average time per car below the target at the bottom of "
    "the screen, or the level is lost.",
    "Right-click, or press Space, to turn the piece you are holding.",
    "Fill the meter at the lower left to earn single pieces. Right-click an empty cell to drop "
    "a single right there.",
    "Pieces you cannot use go into the return bin at the lower left - but returning costs you.",
    "Power-ups ride on some pieces: extra time, row fills, single pieces, point multipliers and "
    "belt bombs. Place the piece to use them.",
    "When a car is full its train moves on. The level ends once every train has left.",
};

// A cream disc, a ring, a crown on top and one hand, all measured from the centre; only the disc,
// ring and hand scale with r. At r = 44 the hand ends about 20 right and 24 above the centre. The
// line width and round cap it sets remain on the context afterwards.
void Stopwatch(cairo_t* cr, double cx, double cy, double r)
{
    cairo_arc(cr, cx, cy, r + 4, 0, 2 * M_PI);
    SetColor(cr, pal::cream);
    cairo_fill(cr);
    SetColor(cr, pal::ink);
    cairo_set_line_width(cr, 4);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_rectangle(cr, cx - 6, cy - r - 12, 12, 9);
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + r * 0.45, cy - r * 0.55);
    cairo_stroke(cr);
}

// Draws a piece from text rows: '#' is a filled cell and any other character a gap. Each row is
// read to its end, so rows may differ in length, but n must not exceed the number of rows given.
void Cells(cairo_t* cr, double x, double y, const char* rows[], int n, Rgb c, double cell = 18)
{
    for (int r = 0; r < n; ++r)
        for (int k = 0; rows[r][k]; ++k) {
            if (rows[r][k] != '#') continue;
            // Each cell is drawn 1 smaller on every side, which leaves a gap of 2 between
            // neighbours while the grid step stays at cell.
            RoundRect(cr, x + k * cell + 1, y + r * cell + 1, cell - 2, cell - 2, 3);
            VerticalGradient(cr, y + r * cell, y + (r + 1) * cell, Lighter(c, 0.3), c);
            cairo_fill(cr);
        }
}

// The picture beside a tip's text, centred on (cx, cy).
void TipPicture(cairo_t* cr, int which, double cx, double cy)
{
    // The number is the tip's frame, except 10, which Tip passes for the scenic invitation. Tip 1
    // has no case of its own and takes the car grid under default, as would any unlisted number.
    switch (which) {
    case 2: Stopwatch(cr, cx, cy, 44); break;
    case 3: {  // a piece with a turning arrow
        const char* rows[] = {"#..", "###"};
        // Three columns of 18 make 54 and two rows make 36, so starting at -27 and -18 centres the
        // piece inside the arrow's arc.
        Cells(cr, cx - 27, cy - 18, rows, 2, Hex(0x4DB84A));
        SetColor(cr, pal::gold);
        cairo_set_line_width(cr, 5);
        cairo_arc(cr, cx, cy, 56, -2.6, 0.9);
        cairo_stroke(cr);
        // This must equal the end angle of the arc above, or the arrow head comes loose from its
        // line. At 0.9 radians on radius 56 the tip of the arc is about 35 right of and 44 below
        // the centre.
        double a = 0.9, ax = cx + 56 * std::cos(a), ay = cy + 56 * std::sin(a);
        cairo_move_to(cr, ax + 12, ay - 4);
        cairo_line_to(cr, ax - 4, ay + 14);
        cairo_line_to(cr, ax - 8, ay - 8);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    }
    case 4: {  // the meter filling into a single
        RoundRect(cr, cx - 60, cy + 20, 120, 20, 10);
        SetColor(cr, Hex(0xE0B050));
        cairo_fill(cr);
        RoundRect(cr, cx - 56, cy + 24, 112, 12, 6);
        SetColor(cr, Hex(0x1E1614));
        cairo_fill(cr);
        // The filled part is 80 of the trough's 112, so the meter reads as a little over two
        // thirds full.
        RoundRect(cr, cx - 56, cy + 24, 80, 12, 6);
        SetColor(cr, Hex(0x7ACB4A));
        cairo_fill(cr);
        RoundRect(cr, cx - 20, cy - 56, 40, 40, 6);
        SetColor(cr, Hex(0xF5C030));
        cairo_fill(cr);
        Star(cr, cx, cy - 36, 12, 5, 5);
        SetColor(cr, Hex(0xFFF6C8));
        cairo_fill(cr);
        break;
    }
    case 5: {  // a piece dropping into the bin
        RoundRect(cr, cx - 50, cy + 4, 100, 56, 8);
        SetColor(cr, Hex(0x6A737C));
        cairo_fill(cr);
        Text(cr, "RETURN", cx, cy + 32, 14, Font::Text, pal::white);
        const char* rows[] = {"##", "#."};
        // The piece ends at cy - 30 and the bin starts at cy + 4, which leaves a visible drop
        // between them.
        Cells(cr, cx - 18, cy - 66, rows, 2, Hex(0xD9488A));
        SetColor(cr, pal::gold);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, cx + 36, cy - 50);
        cairo_line_to(cr, cx + 36, cy - 10);
        cairo_stroke(cr);
        break;
    }
    case 6: {  // three power-up badges
        const uint32_t colours[3] = {0x3FA0E0, 0x7A5AD8, 0xF0B020};
        const char* marks[3] = {"+5", "x2", "1"};
        for (int i = 0; i < 3; ++i) {
            // The badges are 44 apart, the same as their diameter, and the middle one is raised by
            // 36 so the three form a triangle without overlapping.
            double x = cx - 44 + i * 44, y = cy + (i == 1 ? -20 : 16);
            cairo_arc(cr, x, y, 22, 0, 2 * M_PI);
            SetColor(cr, pal::white);
            cairo_fill(cr);
            cairo_arc(cr, x, y, 19, 0, 2 * M_PI);
            SetColor(cr, Hex(colours[i]));
            cairo_fill(cr);
            Text(cr, marks[i], x, y, 16, Font::Title, pal::white);
        }
        break;
    }
    case 7: {  // a train leaving: three cars and an arrow
        for (int i = 0; i < 3; ++i) {
            // Cars 42 high at a step of 46 leave a gap of 4 between them. The first is dark, to
            // set the front of the train apart from the other two.
            RoundRect(cr, cx - 24, cy - 70 + i * 46, 48, 42, 6);
            SetColor(cr, i == 0 ? Hex(0x233D4D) : Hex(0xC8432B));
            cairo_fill(cr);
        }
        SetColor(cr, pal::gold);
        cairo_move_to(cr, cx + 44, cy - 70);
        cairo_line_to(cr, cx + 60, cy - 46);
        cairo_line_to(cr, cx + 28, cy - 46);
        cairo_close_path(cr);
        cairo_fill(cr);
        // The shaft is centred under the arrow's tip at cx + 44 and starts 2 above the base of the
        // head, so no seam shows between them.
        cairo_rectangle(cr, cx + 40, cy - 48, 8, 80);
        cairo_fill(cr);
        break;
    }
    case 10:
        cairo_arc(cr, cx, cy, 50, 0, 2 * M_PI);
        SetColor(cr, pal::cream);
        cairo_fill(cr);
        GroupEmblem(cr, 1, cx, cy, 64);
        break;
    default: {  // a car grid with rows filling
        double gx = cx - 54, gy = cy - 68;
        RoundRect(cr, gx - 8, gy - 8, 6 * 18 + 16, 7 * 18 + 16, 8);
        SetColor(cr, Hex(0xC8432B));
        cairo_fill(cr);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 6; ++c) {
                // Rows 4 to 6 are full and row 3 is half full, so 21 of the 42 cells are coloured
                // and the picture shows rows being completed from the bottom up.
                bool full = r >= 4 || (r == 3 && c < 3);
                cairo_rectangle(cr, gx + c * 18 + 1, gy + r * 18 + 1, 16, 16);
                // Hue changes by 13 degrees per column and 47 per row, so neighbours differ and
                // every run gives the same picture. The last cell, row 6 and column 5, gets 282 +
                // 65 = 347.
                SetColor(cr, full ? Hsv((r * 47 + c * 13) % 360, 0.55, 0.95) : Hex(0xE9DCC0));
                cairo_fill(cr);
            }
        break;
    }
    }
}

// A tip page: the picture framed on the left, the words on a paper card on the right, and a
// tray along the foot where the dialog puts its buttons (centred h - 32).
void Tip(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    DialogBody(cr, w, h);
    // Mode 0 means an ordinary tip page numbered by frame. Modes 1 and 2 are invitations to the
    // other way of playing, with their own title, text and picture.
    int mode = static_cast<int>(e.Num("mode"));
    std::string title = mode ? "TRY THE OTHER MODE" : "TIP " + std::to_string(frame) + " OF 7";
    // The tip table is read only in the last branch, so for modes 1 and 2 the frame is not used as
    // an index.
    std::string text = mode == 1   ? "Fancy a gentler ride? Try the Scenic mode: no timers, and bonus picture cars to fill."
                       : mode == 2 ? "Ready for a race? The Quorvik mode puts every car against the clock, with timed "
                                     "bonus rounds."
                                   : kTips[frame];
    Text(cr, "GAMEPLAY TIP", w / 2.0, 30, 15, Font::Text, Hex(0x9FD0D8));
    Text(cr, title, w / 2.0, 62, 32, Font::Title, pal::gold, Hex(0x3A2410), 2.2);
    // Both cards share this top and bottom. Ending at h - 66 leaves 10 free above the tray, which
    // runs from h - 56 to h - 8.
    const double top = 94, bottom = h - 66;
    // the picture card: a gold frame round a soft sky
    Panel(cr, 26, top, 204, bottom - top, 12, Hex(0xF3C35A), Hex(0xC98A2E), Hex(0x6B3F1D), 2);
    // Inset by 6 from the gold card, 26 + 6 = 32 across, so the card shows as a frame. Sky, glow
    // and picture all use 128 as their centre line, the middle of that card.
    RoundRect(cr, 32, top + 6, 192, bottom - top - 12, 8);
    VerticalGradient(cr, top + 6, bottom - 6, Hex(0x3E7F8E), Hex(0x24505E));
    cairo_fill(cr);
    // A warm light that fades to nothing at radius 100. The window's outline is built again for
    // it, because the sky's fill used up the first path.
    cairo_pattern_t* glow = cairo_pattern_create_radial(128, (top + bottom) / 2, 10, 128, (top + bottom) / 2, 100);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.96, 0.82, 0.28);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.96, 0.82, 0);
    RoundRect(cr, 32, top + 6, 192, bottom - top - 12, 8);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    // The context holds its own reference to the source, so this releases only ours. Without it
    // each tip picture drawn would leak a pattern.
    cairo_pattern_destroy(glow);
    TipPicture(cr, mode == 1 ? 10 : mode == 2 ? 2 : frame, 128, (top + bottom) / 2 + 2);
    // the words on a paper card, centred up and down
    const double cardL = 246, cardR = w - 26;
    Panel(cr, cardL, top, cardR - cardL, bottom - top, 12, pal::cream, pal::sand, Hex(0x6B3F1D), 2);
    const double size = 17, gap = 1.45;
    // Wraps once only to count the lines, so width, size and font must match the Paragraph call
    // below or the block is no longer centred. The step is 17 * 1.45 = 24.65; three lines
    // therefore start 24.65 above the middle.
    size_t lines = Wrap(cr, text, cardR - cardL - 36, size, Font::Text).size();
    double first = (top + bottom) / 2 - (lines - 1) * size * gap / 2;
    Paragraph(cr, text, (cardL + cardR) / 2, first, cardR - cardL - 36, size, Font::Text, pal::ink, gap);
    // the button tray
    RoundRect(cr, 60, h - 56, w - 120, 48, 14);
    SetColor(cr, Hex(0x0E2630), 0.55);
    cairo_fill(cr);
    // The half units put a line of width 1 exactly on one row of pixels, 60 to 61, where whole
    // numbers would blur it over two.
    RoundRect(cr, 60.5, h - 55.5, w - 121, 47, 13.5);
    SetColor(cr, Hex(0x7FB7C0), 0.3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}
RegisterImage tip("tip", Tip);

// Digits 0-9; frame 10 is the pad glyph (a colon or a percent sign where asked), 11 a comma.
void Digits(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    // Turns a frame into one character, then picks size, colours and outline from the entry and
    // the height. A change of "color" or "ten" gives a new digit set without new code.
    std::string colour = e.Arg("color"), ten = e.Arg("ten");
    // Frame 7 becomes '0' + 7, the character "7". Frame 10 is a dash unless the entry asks for a
    // colon or percent sign. Frames above 11 give no character, and frame 21 is dealt with before
    // the text is drawn.
    std::string glyph = frame <= 9 ? std::string(1, static_cast<char>('0' + frame))
                        : frame == 10 ? (ten == "colon" ? ":" : ten == "percent" ? "%" : "-")
                        : frame == 11 ? ","
                                      : "";
    if (frame == 21) {  // clears the number field of the picture dialogs
        cairo_rectangle(cr, 0, 0, w, h);
        // The same pale shade that Box and Working use for their number wells, so painting this
        // over an old number leaves no visible patch.
        SetColor(cr, Hex(0xF7E6C4));
        cairo_fill(cr);
        return;
    }
    double size = h * 1.12;
    Rgb fill = pal::white, line = Hex(0x2A1A10);
    // Outline by height: 28 gives 2, anything from 14 up to 20 gives 1, and smaller digits get
    // none, as a line would close up their shapes.
    double outline = h >= 20 ? h / 14.0 : h >= 14 ? 1.0 : 0;
    if (colour == "gold") fill = Hex(0xFFD24A), line = Hex(0x5A2E08);
    if (colour == "orange") fill = Hex(0xFF9A3A), line = Hex(0x5A2008);
    if (colour == "red") fill = Hex(0xFF4A3A), line = Hex(0x4A0A04);
    // Drops the outline as well as changing the colour, so it has to come before fit is worked out
    // from outline.
    if (colour == "ink") fill = Hex(0x3A2418), outline = 0;
    if (colour == "shadow") fill = Hex(0x140C08), line = Hex(0x140C08);
    // The calls below add the outline back, so the width limit they pass comes to w. With w = 20
    // and an outline of 2, fit is 16 and the limit 20.
    double fit = w - 2 * outline;
    if (e.Arg("style") == "led") outline = 0, fit = w;
    // A comma belongs at the foot of the digit; centred like the others it would float halfway up.
    double cy = glyph == "," ? h * 0.72 : h / 2.0;
    if (colour == "gold" || colour == "orange" || colour == "red") {
        // a gradient fill through a clipped text path
        cairo_save(cr);
        // First pass: the glyph with its outline, all in the line colour. The gradient is laid
        // over this and leaves only the outer edge showing.
        Text(cr, glyph, w / 2.0, cy, size, Font::Text, line, line, outline, fit + 2 * outline);
        cairo_restore(cr);
        // Drawing now goes to a temporary transparent layer. The glyph painted there without an
        // outline serves only as a stencil.
        cairo_push_group(cr);
        Text(cr, glyph, w / 2.0, cy, size, Font::Text, fill, line, 0, fit + 2 * outline);
        cairo_pattern_t* mask = cairo_pop_group(cr);
        // Set after the pop, because popping a group restores the earlier state and would lose a
        // source chosen inside it. The mask call then lets the gradient through only where the
        // glyph was drawn.
        VerticalGradient(cr, 0, h, Lighter(fill, 0.45), Darker(fill, 0.12));
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
    } else {
        Text(cr, glyph, w / 2.0, cy, size, Font::Text, fill, line, outline, fit + 2 * outline);
    }
}
RegisterImage digits("digits", Digits);

void Erase(cairo_t* cr, const Entry& e, int, int w, int h)
{
    cairo_rectangle(cr, 0, 0, w, h);
    std::string c = e.Arg("color", "2B2320");
    // The colour is plain hex digits as text, read in base 16. Std::stoul throws if it finds no
    // digits at the start, so a bad value stops here instead of giving black.
    SetColor(cr, Hex(static_cast<uint32_t>(std::stoul(c, nullptr, 16))));
    cairo_fill(cr);
}
RegisterImage erase("erase", Erase);

void Meter(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    // Frames count from 0 here: 0 is the empty trough, 1 the green filling, and any other frame
    // the star. The filling has square ends and covers its whole picture, unlike the rounded
    // trough.
    if (frame == 0) {
        RoundRect(cr, 0, 0, w, h, h / 2.0);
        SetColor(cr, Hex(0xE0B050));
        cairo_fill(cr);
        RoundRect(cr, 2, 2, w - 4, h - 4, h / 2.0 - 2);
        SetColor(cr, Hex(0x1E1614));
        cairo_fill(cr);
    } else if (frame == 1) {
        cairo_rectangle(cr, 0, 0, w, h);
        VerticalGradient(cr, 0, h, Hex(0xB8F27A), Hex(0x3E9A2E));
        cairo_fill(cr);
    } else {
        Star(cr, w / 2.0, h / 2.0, w / 2.0, w / 4.5, 5);
        SetColor(cr, Hex(0xFFE070));
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x8A5A10));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}
RegisterImage meter("meter", Meter);

// Read by Popup with the frame as index, so frames must stay within 1 to 5 and the first slot only
// holds the place of 0. A new hint needs a matching frame in the entry.
const char* kHints[] = {
    "",
    "Right-click or press Space to turn the piece you hold.",
    "Single pieces fill small gaps: right-click an empty cell.",
    "The belt is nearly full! Place pieces quickly.",
    "Right-click a hole in the car to drop a single piece into it.",
    "No room for it? Drop the piece into the bin at the lower left.",
};

void Popup(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    // The bubble's body stops 12 short of the picture's foot, which leaves room for the pointer.
    // Text and badge centre on bh, so they ignore that tail.
    double bh = h - 12;
    RoundRect(cr, 1, 1, w - 2, bh - 2, 14);
    cairo_move_to(cr, w / 2.0 - 12, bh - 2);
    cairo_line_to(cr, w / 2.0, h - 1);
    cairo_line_to(cr, w / 2.0 + 12, bh - 2);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x6B3F1D));
    cairo_fill(cr);
    // A second, smaller bubble with its pointer, 2 inside the first at the sides, so the brown
    // beneath remains as a rim. Both parts share one fill, which lets the gradient run on into the
    // pointer.
    RoundRect(cr, 3, 3, w - 6, bh - 6, 12);
    cairo_move_to(cr, w / 2.0 - 9, bh - 5);
    cairo_line_to(cr, w / 2.0, h - 5);
    cairo_line_to(cr, w / 2.0 + 9, bh - 5);
    cairo_close_path(cr);
    VerticalGradient(cr, 0, h, pal::cream, pal::sand);
    cairo_fill(cr);
    cairo_arc(cr, 24, bh / 2.0, 12, 0, 2 * M_PI);
    SetColor(cr, pal::orange);
    cairo_fill(cr);
    Text(cr, "?", 24, bh / 2.0, 18, Font::Title, pal::white);
    // Wrapped to w - 60 and centred in a column from 42 to w - 8, which is 10 wider. That leaves 5
    // spare on each side and keeps the words clear of the badge, which ends at 36.
    std::vector<std::string> lines = Wrap(cr, kHints[frame], w - 60, 14, Font::Text);
    // Lines are 18 apart, so each extra line moves the first one up by 9: two lines sit 9 above
    // and 9 below the middle.
    double y = bh / 2.0 - (lines.size() - 1) * 9.0;
    for (const std::string& l : lines) {
        Text(cr, l, 42 + (w - 50) / 2.0, y, 14, Font::Text, pal::ink);
        y += 18;
    }
}
RegisterImage popup("popup", Popup);

void Shadow(cairo_t* cr, const Entry& e, int, int w, int h)
{
    // A flat dark shape the size of the picture. The corner radius should match the sign it lies
    // under; it is 20 unless the entry says otherwise.
    RoundRect(cr, 0, 0, w, h, e.Num("r", 20));
    SetColor(cr, Hex(0x1A120C));
    cairo_fill(cr);
}
RegisterImage shadow("shadow", Shadow);

// Draws the text twice: a brown copy moved by (2, 3) first, then the coloured one over it, so the
// order makes the shadow. The outline grows with the text, for example 3 at size 42.
void TitleText(cairo_t* cr, const std::string& text, double cx, double cy, double size, double maxW,
               Rgb fill = Hex(0xC8432B))
{
    Text(cr, text, cx + 2, cy + 3, size, Font::Title, Hex(0x5A2410), Hex(0x5A2410), size / 14, maxW);
    Text(cr, text, cx, cy, size, Font::Title, fill, pal::cream, size / 14, maxW);
}

void Sign(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    // The kind decides what frame means: a reason, a multiplier, a number of seconds, a colour or
    // a stage of a shine. An unknown kind matches no branch and leaves the picture empty.
    std::string kind = e.Arg("kind");
    if (kind == "gameover") {
        SignBody(cr, 0, 0, w, h, 26);
        TitleText(cr, "GAME OVER", w / 2.0, 66, 58, w - 40);
        const char* why[] = {"You ended the game", "No more moves left", "The belt is full", "Out of time"};
        // Here frame is the reason the game ended, counted from 0 to 3, so the order of this list
        // must follow the frame numbers the game uses.
        Text(cr, why[frame], w / 2.0, 122, 22, Font::Text, pal::ink);
        Text(cr, "click to continue", w / 2.0, 160, 14, Font::Text, Hex(0x8A6A4A));
    } else if (kind == "banner") {
        SignBody(cr, 0, 0, w, h, 24);
        TitleText(cr, e.Arg("text"), w / 2.0, h / 2.0, h * 0.42, w - 40);
    } else if (kind == "multi") {
        // no panel: a bold "x2" over a small ribbon
        Panel(cr, 8, h - 24, w - 16, 22, 8, Hex(0x5FB0BC), pal::teal, Hex(0x0F3A40), 1.5);
        Text(cr, "ROWS!", w / 2.0, h - 13, 13, Font::Text, pal::white);
        Text(cr, Format("x%d", frame), w / 2.0, 22, 42, Font::Title, pal::gold, Hex(0x5A2E08), 3);
    } else if (kind == "small") {
        Panel(cr, 0, 0, w, h, h / 2.0, Hex(0x3D8894), Hex(0x1F5560), Hex(0x0E2E34), 2);
        Text(cr, e.Arg("text"), w / 2.0, h / 2.0, h * 0.46, Font::Text, frame == 2 ? pal::white : pal::gold,
             Hex(0x0E2E34), 1, w - 20);
    } else if (kind == "fillcar") {
        // Frame 2 is the dark silhouette of the same sign. Its size and corner radius of 16 repeat
        // those of the SignBody call below and have to change with it.
        if (frame == 2) {
            RoundRect(cr, 0, 0, w, h, 16);
            SetColor(cr, Hex(0x1A120C));
            cairo_fill(cr);
            return;
        }
        SignBody(cr, 0, 0, w, h, 16, pal::teal);
        Text(cr, "FILL THE CAR", w / 2.0, 24, 24, Font::Title, pal::brick, pal::cream, 1.5);
        Text(cr, "before the time runs out!", w / 2.0, 50, 15, Font::Text, pal::ink);
    } else if (kind == "bonusround") {
        SignBody(cr, 0, 0, w, h, 30, Hex(0xD08A20));
        // More than twice as wide as high counts as wide: 400x150 gets one line, 300x200 gets two.
        const bool wide = w > h * 2;
        for (int i = 0; i < 2; ++i) {
            const double inset = wide ? 30 : 24;
            // The stars reach 46 in from the edge on a wide sign and 36 on a narrow one. The title
            // limits of w - 100 and w - 70 leave 50 and 35 free on each side to go with that.
            Star(cr, i ? w - inset : inset, wide ? h / 2.0 : h * 0.26, wide ? 16 : 12, wide ? 7 : 5, 5);
            SetColor(cr, pal::gold);
            cairo_fill_preserve(cr);
            SetColor(cr, Hex(0x8A5A10));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
        if (wide)
            TitleText(cr, "BONUS ROUND!", w / 2.0, h / 2.0, 46, w - 100);
        else {
            // High on the sign: the instructions ribbon crosses its lower part.
            TitleText(cr, "BONUS", w / 2.0, h * 0.26, 44, w - 70);
            TitleText(cr, "ROUND!", w / 2.0, h * 0.52, 44, w - 70);
        }
    } else if (kind == "verdict") {
        bool good = e.Arg("tone") == "good";
        Panel(cr, 0, 0, w, h, h / 2.0, good ? Hex(0x6CC05A) : Hex(0xE2664A), good ? Hex(0x2F7A2A) : Hex(0x9A2A18),
              good ? Hex(0x1A4A18) : Hex(0x4A1208), 2);
        Text(cr, e.Arg("text"), w / 2.0, h / 2.0, h * 0.5, Font::Title, pal::white, Darker(pal::ink, 0.3), 1.6, w - 30);
        // Four frames carry the shine across: frame 1 gives 0, frame 2 a third, frame 4 gives 1.
        // Dividing by 3.0 matters, as whole-number division would give 0 for the first three.
        Shine(cr, w, h, (frame - 1) / 3.0);
    } else if (kind == "skillbonus") {
        Panel(cr, 0, 0, w, h, 14, Hex(0x3D8894), Hex(0x1F5560), Hex(0x0E2E34), 2);
        Text(cr, "SKILL BONUS", w / 2.0, 14, 15, Font::Text, pal::gold);
    } else if (kind == "penalty") {
        Text(cr, Format("+%d SEC", frame), w / 2.0, h / 2.0, h * 0.7, Font::Title, Hex(0xFF5A3A), Hex(0x3A0A04),
             2.5, w - 4);
    }
}
RegisterImage sign("sign", Sign);

void SignText(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    SignBody(cr, 0, 0, w, h, 18, pal::teal);
    // Frame 1 takes "text1" and any other frame "text2". The first line is the headline and is
    // required, the second is an optional smaller line, and further lines are not drawn.
    std::vector<std::string> lines = SplitLines(e.Arg(frame == 1 ? "text1" : "text2"));
    Text(cr, lines[0], w / 2.0, h * 0.38, 22, Font::Title, pal::brick, pal::cream, 1, w - 30);
    if (lines.size() > 1) Text(cr, lines[1], w / 2.0, h * 0.66, 14, Font::Text, pal::ink, {0, 0, 0}, 0, w - 30);
}
RegisterImage signText("sign_text", SignText);

void TimerSign(cairo_t* cr, const Entry&, int, int w, int h)
{
    Panel(cr, 0, 0, w, h, 10, Hex(0x30505E), Hex(0x1A2E38), Hex(0xE0B050), 2);
    Text(cr, "TARGET TIME PER CAR", 18, h / 2.0, 15, Font::Text, pal::gold, {0, 0, 0}, 0, 0, -1);
    // The game centres the minutes digit at screen x 515 and the seconds' at 526 and 534
    // (7-wide digits, 1 apart), all on y 449: the colon goes in the 4 free columns between.
    const double left = 400 - w / 2.0, top = 448 - h / 2.0, digitY = 449 - top;
    RoundRect(cr, 504 - left, 5, 41, h - 10, 5);
    SetColor(cr, Hex(0x0C1418));
    cairo_fill(cr);
    SetColor(cr, pal::white);
    // square dots on whole pixels, as crisp as the digits
    cairo_rectangle(cr, 520 - left, digitY - 4, 2, 2);
    cairo_rectangle(cr, 520 - left, digitY + 1, 2, 2);
    cairo_fill(cr);
}
RegisterImage timersign("timersign", TimerSign);

// Level-end boards. Numbers are printed by the game at fixed screen points; labels and wells
// are placed to match (the board is centred at (400, 225)).
void EndLevel(cairo_t* cr, const Entry& e, int, int w, int h)
{
    int mode = static_cast<int>(e.Num("mode"));
    // The screen position of the board's top left corner. The helpers below take screen
    // coordinates and subtract it, so their numbers can be compared directly with where the game
    // prints. For a 440x330 board it is (180, 60).
    double ox = 400 - w / 2.0, oy = 225 - h / 2.0;
    SignBody(cr, 0, 0, w, h, 28, mode == 3 ? Hex(0xD08A20) : mode == 2 ? pal::teal : pal::brick);
    // Only the height is a screen coordinate; the left edge is always 40 inside the board. Labels
    // therefore move with the board's width, while the wells stay under the printed numbers.
    auto label = [&](const char* text, double sy) {
        Text(cr, text, 40, sy - oy, 18, Font::Text, pal::ink, {0, 0, 0}, 0, 0, -1);
    };
    // Takes the left and right edge and the middle of the row; the well is 28 high. On a 440x330
    // board, well(470, 600, 182) starts at (290, 108) and is 130 wide.
    auto well = [&](double sx1, double sx2, double sy) {
        RoundRect(cr, sx1 - ox, sy - oy - 14, sx2 - sx1, 28, 6);
        SetColor(cr, Hex(0xE8D3A8));
        cairo_fill(cr);
    };
    auto colon = [&](double sx, double sy) {
        SetColor(cr, pal::ink);
        cairo_arc(cr, sx - ox, sy - oy - 4, 2, 0, 2 * M_PI);
        cairo_arc(cr, sx - ox, sy - oy + 5, 2, 0, 2 * M_PI);
        cairo_fill(cr);
    };
    if (mode == 1) {
        // Titles use the board's own coordinates, so they keep their distance from the top edge if
        // the height changes. The rows below stay fixed to the screen.
        TitleText(cr, "LEVEL COMPLETE!", w / 2.0, 44, 40, w - 60);
        label("Cars filled", 182), well(470, 600, 182);
        label("Single pieces left", 215), well(470, 600, 215);
        label("Best move", 250), well(470, 600, 250);
        Text(cr, "LEVEL BONUS", w / 2.0, 278 - oy, 16, Font::Text, pal::brick);
        well(250, 550, 310);
    } else if (mode == 2) {
        TitleText(cr, "LEVEL RESULTS", w / 2.0, 42, 40, w - 60);
        label("Cars filled", 160), well(490, 570, 160);
        label("Average time per car", 191), well(490, 570, 191), colon(524, 191);
        label("Target time per car", 224), well(490, 570, 224), colon(524, 224);
    } else {
        // Reached by every mode other than 1 and 2, and not just 3, which alone gets the amber
        // rim.
        TitleText(cr, "BONUS ROUND", w / 2.0, 44, 40, w - 60);
        Text(cr, "CAR FILLED", w / 2.0, 184 - oy, 16, Font::Text, pal::brick);
        well(300, 500, 220);
        Text(cr, "BONUS POINTS", w / 2.0, 270 - oy, 16, Font::Text, pal::brick);
        well(250, 550, 306);
    }
}
RegisterImage endlevel("endlevel", EndLevel);

void Wiper(cairo_t* cr, const Entry&, int, int w, int h)
{
    cairo_rectangle(cr, 0, 8, w, h - 16);
    VerticalGradient(cr, 8, h - 8, Hex(0xF8D26A), Hex(0xC98A2E));
    cairo_fill(cr);
    SetColor(cr, Hex(0x6B3F1D));
    cairo_rectangle(cr, 0, 6, w, 3);
    cairo_rectangle(cr, 0, h - 9, w, 3);
    cairo_fill(cr);
    // Slanted stripes 20 wide at a step of 40, leaning 16 to the right towards the top. The loop
    // runs past both ends of the band so the slant leaves no bare corner. All stripes are filled
    // together after it.
    for (int x = -40; x < w + 40; x += 40) {
        cairo_move_to(cr, x, h - 12);
        cairo_line_to(cr, x + 20, h - 12);
        cairo_line_to(cr, x + 36, 12);
        cairo_line_to(cr, x + 16, 12);
        cairo_close_path(cr);
    }
    SetColor(cr, Hex(0xE07828), 0.55);
    cairo_fill(cr);
}
RegisterImage wiper("wiper", Wiper);

void CityButton(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    // Cities are numbered from 1 in the entry but from 0 in the table, so city 1 reads kCities[0].
    // CitySign and CityPlate use the frame as the index without this step.
    const City& city = kCities[static_cast<int>(e.Num("city", 1)) - 1];
    // Starts from the city's group colour instead of a named style, then goes through StateColours
    // like the other buttons, so pressed, disabled and lit behave the same.
    ButtonLook look{GroupColour(city.group), Darker(GroupColour(city.group), 0.5), pal::white};
    double shift;
    StateColours(frame, look, shift);
    if (frame == 4) {
        RoundRect(cr, 0, 0, w, h, 12);
        SetColor(cr, pal::gold);
        cairo_fill(cr);
    }
    double in = frame == 4 ? 2 : 0;
    Panel(cr, in, in, w - 2 * in, h - 2 * in, 10, Lighter(look.base, 0.25), Darker(look.base, 0.1), look.rim, 2);
    cairo_arc(cr, 24 + shift, h / 2.0 + shift, 15, 0, 2 * M_PI);
    SetColor(cr, pal::cream);
    cairo_fill(cr);
    GroupEmblem(cr, city.group, 24 + shift, h / 2.0 + shift, 22);
    std::string name = city.name;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for letters outside ASCII.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The name has the column from 44 to w - 8, right of the emblem disc that ends at 39. With w =
    // 200 its centre is 118 and its width limit 140.
    Text(cr, name, 44 + (w - 52) / 2.0 + shift, h / 2.0 + shift, 19, Font::Text, pal::white, Darker(look.rim, 0.3), 1.5,
         w - 60);
}
RegisterImage citybutton("citybutton", CityButton);

void CitySign(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    // One picture holds all the city names, one per frame, counted from 0 in table order.
    // Reordering the table changes which frame shows which city.
    const City& city = kCities[frame];
    Panel(cr, 0, 0, w, h, 6, Hex(0x2B4E7A), Hex(0x1A3358), pal::white, 2);
    RoundRect(cr, 4.5, 4.5, w - 9, h - 9, 3);
    SetColor(cr, pal::white, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    std::string name = city.name;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Text(cr, name, w / 2.0, h / 2.0, 20, Font::Text, pal::white, {0, 0, 0}, 0, w - 30);
}
RegisterImage citysign("citysign", CitySign);

void CityPlate(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    // Frames from 30 up give a general plate with no city. The flag is tested before each read of
    // the table, so such a frame is not used as an index.
    bool any = frame >= 30;
    int group = any ? 0 : kCities[frame].group;
    Rgb rim = any ? pal::teal : GroupColour(group);
    SignBody(cr, 0, 0, w, h, 24, rim);
    Text(cr, any ? "ALL ABOARD" : "WELCOME TO", w / 2.0, 40, 18, Font::Text, Darker(rim, 0.3));
    std::string name = any ? "THE NEXT STOP" : kCities[frame].name;
    TitleText(cr, name, w / 2.0, 98, 54, w - 70, Darker(rim, 0.3));
    // a line of track with a little emblem
    SetColor(cr, Hex(0x8A6A4A));
    cairo_rectangle(cr, 40, 152, w - 80, 3);
    cairo_fill(cr);
    // Sleepers 4 wide at a step of 14, reaching from 147 to 160 across the rail at 152 to 155.
    // They stop before w - 40, where the rail ends.
    for (double x = 46; x < w - 40; x += 14) {
        cairo_rectangle(cr, x, 147, 4, 13);
    }
    cairo_fill(cr);
    // Painted after the track, so the disc covers its middle and the line seems to run up to the
    // emblem from both sides.
    cairo_arc(cr, w / 2.0, 170, 24, 0, 2 * M_PI);
    SetColor(cr, pal::cream);
    cairo_fill_preserve(cr);
    SetColor(cr, Darker(rim, 0.2));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // The general plate asks for emblem 6 directly; its group of 0 is only a filler and is not
    // used for a colour either.
    GroupEmblem(cr, any ? 6 : group, w / 2.0, 170, 32);
}
RegisterImage cityplate("cityplate", CityPlate);

}  // namespace
}  // namespace assetgen
