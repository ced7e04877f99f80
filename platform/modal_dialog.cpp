#include "platform/modal_dialog.h"

#include "platform/palette.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace platform {

namespace {

// Win32's MulDiv for the small positive values of dialog templates: rounds to nearest.
int MulDivRound(int value, int multiplier, int divisor)
{
    // The product is formed in 64 bits so that it cannot overflow, and halves round away from
    // zero: 7 * 6 / 4 is 10.5 and gives (42 + 2) / 4 = 11, while -7 gives -11.
    const long long product = static_cast<long long>(value) * multiplier;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}

// ---- painting -------------------------------------------------------------------------------

// The game's own look: a cream panel, navy ink, teal frames and rounded buttons with a
// gradient, green for the default one, a gold ring for the focus; the game's bold text face.
constexpr COLORREF kFaceTop = palette::kCream;
constexpr COLORREF kFaceBottom = palette::kSand;
constexpr COLORREF kInk = palette::kNavy;
constexpr COLORREF kFrame = palette::kTeal;
constexpr COLORREF kWhite = palette::kWhite;
constexpr COLORREF kBoxPressed = palette::kPaper;
constexpr COLORREF kFocus = palette::kGold;
constexpr const char* kTextFace = "Arial";

struct ButtonColours {
    COLORREF base, rim;
};
constexpr ButtonColours kButton{RGB(46, 138, 152), RGB(22, 76, 85)};
constexpr ButtonColours kDefaultButton{RGB(79, 160, 74), RGB(45, 94, 43)};

COLORREF Mix(COLORREF from, COLORREF to, double a)
{
    // The share is clamped, so callers may pass a raw coverage below 0 or above 1. Halfway from 0
    // to 255 is 127.5, which rounds to 128.
    auto mix = [a](int f, int t) { return static_cast<BYTE>(std::lround(f + (t - f) * std::clamp(a, 0.0, 1.0))); };
    return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)), mix(GetBValue(from), GetBValue(to)));
}

// A view of 16-bit pixels owned by the caller. Put and Blend drop points outside width and height,
// so shapes may reach over the edge, as a focus ring beside the border does.
struct Canvas {
    std::uint16_t* pixels;
    int pitch;  // in pixels
    int width, height;

    // The panel's colour at a row.
    COLORREF FaceAt(int y) const { return Mix(kFaceTop, kFaceBottom, height > 1 ? static_cast<double>(y) / (height - 1) : 0); }

    void Put(int x, int y, COLORREF c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<ptrdiff_t>(y) * pitch + x] = ColorTo565(c);
    }
    // Mixes c over what is there with coverage 0..1 (antialiased shapes).
    void Blend(int x, int y, COLORREF c, double coverage)
    {
        if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0)
            return;
        std::uint16_t& p = pixels[static_cast<ptrdiff_t>(y) * pitch + x];
        // The 5- and 6-bit channels are widened to 0..255 before mixing, with full scale kept
        // exact: 31 becomes 255, and 16 becomes 16 * 255 / 31 = 131.
        const int r = ((p >> 11) & 0x1F) * 255 / 31, g = ((p >> 5) & 0x3F) * 255 / 63, b = (p & 0x1F) * 255 / 31;
        p = ColorTo565(Mix(RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)), c, coverage));
    }
    void Fill(int left, int top, int right, int bottom, COLORREF c)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                Put(x, y, c);
    }
    void HLine(int left, int right, int y, COLORREF c) { Fill(left, y, right, y + 1, c); }
    void VLine(int x, int top, int bottom, COLORREF c) { Fill(x, top, x + 1, bottom, c); }
    // A rounded rectangle, antialiased, filled from `top` to `bottom` colour down its height.
    void RoundRect(int left, int top, int right, int bottom, double radius, COLORREF topColour, COLORREF bottomColour)
    {
        // One less than the height, so that the last row gets exactly bottomColour; at least 1, so
        // that a single row does not divide by zero.
        const double h = std::max(bottom - top - 1, 1);
        for (int y = top; y < bottom; ++y) {
            const COLORREF c = Mix(topColour, bottomColour, (y - top) / h);
            for (int x = left; x < right; ++x) {
                // Distance outside the rectangle shrunk by the radius, measured from pixel centres.
                const double px = x + 0.5, py = y + 0.5;
                // Zero along the straight middle part; only within a radius of the left or right
                // edge does the distance grow, so one formula serves both sides and corners.
                const double dx = std::max({left + radius - px, px - (right - radius), 0.0});
                const double dy = std::max({top + radius - py, py - (bottom - radius), 0.0});
                // With radius 6, the corner pixel has dx = dy = 5.5, a distance of 7.78 and a
                // coverage of -1.28, so it stays untouched. A pixel halfway down the left edge has
                // distance 5.5 and coverage 1, fully painted.
                Blend(x, y, c, radius + 0.5 - std::sqrt(dx * dx + dy * dy));
            }
        }
    }
    // A rim of `width` pixels around a rounded rectangle: the outer shape, then the inner one.
    void RoundFrame(int left, int top, int right, int bottom, double radius, COLORREF rim, int width, COLORREF inside1,
                    COLORREF inside2)
    {
        RoundRect(left, top, right, bottom, radius, rim, rim);
        RoundRect(left + width, top + width, right - width, bottom - width, std::max(radius - width, 0.0), inside1, inside2);
    }
};

// A control text with its "&" marks taken out ("&&" stands for one "&").
struct Label {
    std::string shown;
    int mnemonic = -1;  // index in shown of the underlined letter
};

// "&Yes" gives "Yes" with mnemonic 0, and "A && B" gives "A & B" with none. Only the first marked
// letter counts, and an "&" at the very end is kept as text because no letter follows it.
Label LabelOf(const std::string& text)
{
    Label label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && label.mnemonic < 0)
                label.mnemonic = static_cast<int>(label.shown.size());
        }
        label.shown += text[i];
    }
    return label;
}

// Draws a one-line label in the rectangle, vertically centred; answers the text's bounds.
RECT DrawLabel(HDC dc, Canvas& canvas, const std::string& text, RECT area, bool centred, COLORREF colour)
{
    const Label label = LabelOf(text);
    TEXTMETRIC metrics{};
    SIZE extent{};
    GetTextMetrics(dc, &metrics);
    GetTextExtentPoint32(dc, label.shown.c_str(), -1, &extent);
    SetTextColor(dc, colour);
    DrawTextA(dc, label.shown.c_str(), -1, &area, DT_SINGLELINE | DT_VCENTER | (centred ? DT_CENTER : DT_LEFT));
    // Works out the text's place again, because the underline and the returned bounds need it.
    // Centring a 40-pixel text in a 100-pixel area puts its left edge 30 pixels in.
    const int left = centred ? area.left + (area.right - area.left - extent.cx) / 2 : area.left;
    const int top = area.top + (area.bottom - area.top - metrics.tmHeight) / 2;
    if (label.mnemonic >= 0) {
        // The underline starts after the width of the text before the letter and is as wide as the
        // letter alone, which follows a proportional font.
        SIZE before{}, letter{};
        GetTextExtentPoint32(dc, label.shown.c_str(), label.mnemonic, &before);
        GetTextExtentPoint32(dc, label.shown.c_str() + label.mnemonic, 1, &letter);
        canvas.HLine(left + before.cx, left + before.cx + letter.cx, top + metrics.tmAscent + 1, colour);
    }
    return RECT{left, top, left + extent.cx, top + metrics.tmHeight};
}

// The focus: a gold ring around the control's shape.
void FocusRing(Canvas& canvas, const RECT& r, double radius)
{
    const double outer = radius + 2;
    for (int y = r.top - 2; y < r.bottom + 2; ++y)
        for (int x = r.left - 2; x < r.right + 2; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double dx = std::max({r.left + radius - px, px - (r.right - radius), 0.0});
            const double dy = std::max({r.top + radius - py, py - (r.bottom - radius), 0.0});
            // The smaller of two ramps gives a band: full coverage at d = radius + 1, half at d =
            // radius and at d = radius + 2, and nothing from half a pixel beyond either. The loops
            // therefore reach two pixels past the rectangle on each side.
            const double d = std::sqrt(dx * dx + dy * dy);
            // Two pixels wide, just outside the shape.
            canvas.Blend(x, y, kFocus, std::min(outer + 0.5 - d, d - radius + 0.5));
        }
}

void PaintPushButton(HDC dc, Canvas& canvas, const DialogControl& control, bool isDefault, bool pressed, bool focused)
{
    const RECT& r = control.rect;
    const ButtonColours look = isDefault ? kDefaultButton : kButton;
    const COLORREF base = pressed ? Mix(look.base, kInk, 0.25) : look.base;
    // At most half the height, so that the top and bottom corners of a low button do not overlap.
    const double radius = std::min(6.0, (r.bottom - r.top) / 2.0);
    canvas.RoundFrame(r.left, r.top, r.right, r.bottom, radius, look.rim, 1, Mix(base, kWhite, pressed ? 0.05 : 0.3), base);
    // The label moves one pixel right and down while pressed; the button's shape stays in place.
    const int shift = pressed ? 1 : 0;
    DrawLabel(dc, canvas, control.text, RECT{r.left + shift, r.top + shift, r.right + shift, r.bottom + shift}, true, kWhite);
    if (focused)
        FocusRing(canvas, r, radius);
}

constexpr int kMarkSize = 13;  // check box square and radio circle, in pixels
constexpr int kLabelGap = 4;

void PaintCheckBox(HDC dc, Canvas& canvas, const DialogControl& control, bool pressed, bool focused)
{
    const RECT& r = control.rect;
    // The mark is centred on the control's height: a control 20 pixels high puts the 13-pixel box
    // (20 - 13) / 2 = 3 rows down.
    const int left = r.left, top = r.top + (r.bottom - r.top - kMarkSize) / 2;
    const COLORREF inside = pressed ? kBoxPressed : kWhite;
    canvas.RoundFrame(left, top, left + kMarkSize, top + kMarkSize, 3, kFrame, 1, inside, inside);
    if (control.checked) {
        // A tick, three pixels thick.
        static const int kTickTop[7] = {2, 3, 4, 3, 2, 1, 0};
        // Each column is a run of three pixels that starts at its table entry. Columns 3 to 9 and
        // rows 3 to 9 of the 13-pixel box are used, which leaves a margin of three pixels on every
        // side.
        for (int column = 0; column < 7; ++column)
            canvas.VLine(left + 3 + column, top + 3 + kTickTop[column], top + 3 + kTickTop[column] + 3, kInk);
    }
    // The returned bounds are those of the text itself, so the focus ring hugs the words and not
    // the whole control rectangle, which may be much wider.
    const RECT text =
        DrawLabel(dc, canvas, control.text, RECT{left + kMarkSize + kLabelGap, r.top, r.right, r.bottom}, false, kInk);
    if (focused)
        FocusRing(canvas, RECT{text.left - 2, text.top, text.right + 2, text.bottom}, 3);
}

void PaintRadioButton(HDC dc, Canvas& canvas, const DialogControl& control, bool pressed, bool focused)
{
    const RECT& r = control.rect;
    const int left = r.left, top = r.top + (r.bottom - r.top - kMarkSize) / 2;
    const double centre = kMarkSize / 2.0, outer = kMarkSize / 2.0 - 0.5, ring = 1.2, dot = 2.8;
    for (int y = 0; y < kMarkSize; ++y)
        for (int x = 0; x < kMarkSize; ++x) {
            const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Three discs are laid over one another, largest first: the rim fades out at 6.5
            // pixels from the centre, the inside at 5.3 and the dot at 3.3. Painted in another
            // order, the inside would cover the dot.
            canvas.Blend(left + x, top + y, kFrame, outer + 0.5 - d);
            canvas.Blend(left + x, top + y, pressed ? kBoxPressed : kWhite, outer - ring + 0.5 - d);
            if (control.checked)
                canvas.Blend(left + x, top + y, kInk, dot + 0.5 - d);
        }
    const RECT text =
        DrawLabel(dc, canvas, control.text, RECT{left + kMarkSize + kLabelGap, r.top, r.right, r.bottom}, false, kInk);
    if (focused)
        FocusRing(canvas, RECT{text.left - 2, text.top, text.right + 2, text.bottom}, 3);
}

void PaintGroupBox(HDC dc, Canvas& canvas, const DialogControl& control)
{
    const RECT& r = control.rect;
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    // The frame begins at half the title's height, so the rim runs through the middle of the title
    // line.
    const int lineTop = r.top + metrics.tmHeight / 2;
    // A soft rounded panel with a teal rim; its title sits on the rim.
    const COLORREF inside = Mix(canvas.FaceAt(lineTop), kWhite, 0.45);
    canvas.RoundFrame(r.left, lineTop, r.right, r.bottom, 6, kFrame, 1, inside, inside);
    const Label label = LabelOf(control.text);
    SIZE extent{};
    GetTextExtentPoint32(dc, label.shown.c_str(), -1, &extent);
    const int textLeft = r.left + 10;
    // Clears a gap in the rim for the title, three pixels wider than the text on both sides. Rows
    // above the rim take the panel's gradient and rows from the rim down the box's inside colour,
    // so the patch does not show.
    for (int y = r.top; y < r.top + metrics.tmHeight; ++y)
        canvas.HLine(textLeft - 3, textLeft + extent.cx + 3, y, y < lineTop ? canvas.FaceAt(y) : inside);
    DrawLabel(dc, canvas, control.text, RECT{textLeft, r.top, textLeft + extent.cx + 1, r.top + metrics.tmHeight}, false,
              kFrame);
}

// ---- headless scripts -----------------------------------------------------------------------

std::map<std::string, std::vector<int>>& Scripts()
{
    // Created on first use, so a script may be set during static initialisation of another file as
    // well.
    static std::map<std::string, std::vector<int>> scripts;
    return scripts;
}

bool IsHeadlessDriver(const char* driver)
{
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

DialogBaseUnits BaseUnitsOf(const DialogTemplate& dialogTemplate)
{
    // "MS Sans Serif" 8 at 96 dpi is 6 by 13; other sizes scale with the point size.
    const int points = dialogTemplate.pointSize > 0 ? dialogTemplate.pointSize : 8;
    // At 10 points the base is (60 + 4) / 8 = 8 by (130 + 4) / 8 = 16 pixels.
    return DialogBaseUnits{MulDivRound(6, points, 8), MulDivRound(13, points, 8)};
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height: at 6 by 13, 50 units across are 75 pixels and 14 units down are 23.
int DialogUnitsToPixelsX(int units, DialogBaseUnits base) { return MulDivRound(units, base.x, 4); }
int DialogUnitsToPixelsY(int units, DialogBaseUnits base) { return MulDivRound(units, base.y, 8); }

ModalDialog::ModalDialog(const DialogTemplate& dialogTemplate, CommandHandler onCommand)
    : m_template(dialogTemplate), m_onCommand(std::move(onCommand))
{
    const DialogBaseUnits base = BaseUnitsOf(dialogTemplate);
    m_clientWidth = DialogUnitsToPixelsX(dialogTemplate.width, base);
    m_clientHeight = DialogUnitsToPixelsY(dialogTemplate.height, base);
    int group = 0;
    bool inRadioRun = false;
    for (const DialogItemTemplate& item : dialogTemplate.items) {
        const bool radio = item.kind == DialogControlKind::RadioButton;
        // A radio button opens a new group when its template says so or when the item before it
        // was of another kind. The sequence radio, radio, check box, radio gets groups 1, 1, 0, 2;
        // 0 marks controls that are not radio buttons.
        if (radio && (item.startsGroup || !inRadioRun))
            ++group;
        inRadioRun = radio;
        const int left = DialogUnitsToPixelsX(item.x, base), top = DialogUnitsToPixelsY(item.y, base);
        // The right and bottom edges add the converted size to the converted corner, so items of
        // equal template size are equally large in pixels wherever they stand.
        m_controls.push_back(DialogControl{item.id,
                                           item.kind,
                                           item.text ? item.text : "",
                                           RECT{left, top, left + DialogUnitsToPixelsX(item.width, base),
                                                top + DialogUnitsToPixelsY(item.height, base)},
                                           radio ? group : 0,
                                           false});
    }
}

const DialogControl* ModalDialog::FindControl(int id) const
{
    // DialogIdStatic names no particular control, so asking for it finds nothing; for other ids
    // the first match in template order is taken.
    for (const DialogControl& control : m_controls)
        if (control.id == id && id != DialogIdStatic)
            return &control;
    return nullptr;
}

// Casting const away is sound here because this overload runs on a non-const object; it keeps the
// search in one place.
DialogControl* ModalDialog::Find(int id) { return const_cast<DialogControl*>(std::as_const(*this).FindControl(id)); }

void ModalDialog::SetChecked(int id, bool checked)
{
    // Sets just this one control. Unlike Activate, it neither clears the other radio buttons of
    // the group nor sends a command, and it ignores ids of other kinds of control.
    if (DialogControl* control = Find(id))
        if (control->kind == DialogControlKind::CheckBox || control->kind == DialogControlKind::RadioButton)
            control->checked = checked;
}

bool ModalDialog::IsChecked(int id) const
{
    const DialogControl* control = FindControl(id);
    return control && control->checked;
}

void ModalDialog::End(int result)
{
    // The first result stands. RunHeadless relies on this when it ends with a final cancel
    // whatever happened before.
    if (m_ended)
        return;
    m_ended = true;
    m_result = result;
}

int ModalDialog::ControlAt(int x, int y) const
{
    // Group boxes are passed over, so a click inside one reaches the control it frames. Right and
    // bottom edges are exclusive, and where controls overlap the earlier one in the template wins.
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const DialogControl& c = m_controls[i];
        if (c.kind != DialogControlKind::GroupBox && c.id != DialogIdStatic && x >= c.rect.left && x < c.rect.right &&
            y >= c.rect.top && y < c.rect.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

bool ModalDialog::Focusable(std::size_t index) const
{
    const DialogControl& c = m_controls[index];
    if (c.kind == DialogControlKind::GroupBox || c.id == DialogIdStatic)
        return false;
    if (c.kind != DialogControlKind::RadioButton)
        return true;
    // One tab stop per radio group: its checked button, or its first when none is checked.
    bool anyChecked = false;
    for (const DialogControl& other : m_controls)
        anyChecked |= other.kind == DialogControlKind::RadioButton && other.group == c.group && other.checked;
    if (anyChecked)
        return c.checked;
    // With none checked, a button that has an earlier member of its group before it is not the tab
    // stop.
    for (std::size_t i = 0; i < index; ++i)
        if (m_controls[i].kind == DialogControlKind::RadioButton && m_controls[i].group == c.group)
            return false;
    return true;
}

void ModalDialog::MoveFocus(int step)
{
    const int count = static_cast<int>(m_controls.size());
    int index = m_focus;
    for (int tries = 0; tries < count; ++tries) {
        // Without a focus the search starts at the first or last control, by direction. Adding
        // count keeps the remainder from going negative: from index 0 of 5, step -1 gives (0 - 1 +
        // 5) % 5 = 4. After count tries with nothing focusable the focus stays as it was.
        index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
        if (Focusable(static_cast<std::size_t>(index))) {
            m_focus = index;
            return;
        }
    }
}

void ModalDialog::MoveInGroup(int step)
{
    if (m_focus < 0 || m_controls[m_focus].kind != DialogControlKind::RadioButton)
        return;
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].kind == DialogControlKind::RadioButton && m_controls[i].group == m_controls[m_focus].group)
            members.push_back(i);
    // The focused button passes the test above itself, so it is always found in the list.
    const auto at = std::find(members.begin(), members.end(), static_cast<std::size_t>(m_focus)) - members.begin();
    const auto size = static_cast<std::ptrdiff_t>(members.size());
    // Wraps at both ends: in a group of three, step -1 from the first goes to position (0 - 1 + 3)
    // % 3 = 2. Going through Activate means that an arrow key also checks the new button and sends
    // its command.
    Activate(members[static_cast<std::size_t>((at + step + size) % size)]);
}

void ModalDialog::Activate(std::size_t index)
{
    DialogControl& control = m_controls[index];
    if (control.kind == DialogControlKind::GroupBox || control.id == DialogIdStatic)
        return;
    // Focus and check marks are updated before the command goes out, so a handler that calls
    // IsChecked sees the new state.
    m_focus = static_cast<int>(index);
    if (control.kind == DialogControlKind::CheckBox) {
        control.checked = !control.checked;
    } else if (control.kind == DialogControlKind::RadioButton) {
        // The whole group is cleared first and this button set afterwards, which keeps at most one
        // checked.
        for (DialogControl& other : m_controls)
            if (other.kind == DialogControlKind::RadioButton && other.group == control.group)
                other.checked = false;
        control.checked = true;
    }
    SendCommand(control.id);
}

void ModalDialog::SendCommand(int id)
{
    // Once the dialog has ended, no further command reaches the handler, even if input or script
    // clicks are still being worked through.
    if (!m_ended && m_onCommand)
        m_onCommand(*this, id);
}

int ModalDialog::DefaultButtonIndex() const
{
    // A focused push button takes over as default, both for Enter and for the green look in Paint.
    // Otherwise it is the template's default button, and -1 if there is none.
    if (m_focus >= 0 && (m_controls[m_focus].kind == DialogControlKind::PushButton ||
                         m_controls[m_focus].kind == DialogControlKind::DefaultPushButton))
        return m_focus;
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].kind == DialogControlKind::DefaultPushButton)
            return static_cast<int>(i);
    return -1;
}

void ModalDialog::MouseDown(int x, int y)
{
    // Pressing captures the control and gives it the focus, but its action waits for the release.
    // A press on empty space leaves the focus alone.
    m_captured = ControlAt(x, y);
    m_pressedLook = m_captured >= 0;
    if (m_captured >= 0)
        m_focus = m_captured;
}

void ModalDialog::MouseMove(int x, int y)
{
    // Dragging off the captured control lifts its pressed look, and dragging back restores it; the
    // capture itself lasts until the release.
    if (m_captured >= 0)
        m_pressedLook = ControlAt(x, y) == m_captured;
}

void ModalDialog::MouseUp(int x, int y)
{
    // The capture is cleared before Activate runs, so the command handler meets a dialog with no
    // button held.
    const int captured = std::exchange(m_captured, -1);
    m_pressedLook = false;
    if (captured >= 0 && ControlAt(x, y) == captured)
        Activate(static_cast<std::size_t>(captured));
}

void ModalDialog::KeyDown(DialogKey key, bool shift)
{
    // Gives the first focusable control the focus if nothing has it yet, so the key acts from a
    // definite place.
    if (m_focus < 0)
        MoveFocus(1);
    switch (key) {
    case DialogKey::Enter: {
        const int button = DefaultButtonIndex();
        // Enter sends the id directly and leaves the focus where it was; without any default
        // button DialogIdOk is sent, so the handler still hears of it.
        SendCommand(button >= 0 ? m_controls[button].id : DialogIdOk);
        break;
    }
    case DialogKey::Escape:
        SendCommand(DialogIdCancel);
        break;
    case DialogKey::Tab:
        MoveFocus(shift ? -1 : 1);
        break;
    case DialogKey::Space:
        if (m_focus >= 0)
            Activate(static_cast<std::size_t>(m_focus));
        break;
    case DialogKey::Left:
    case DialogKey::Up:
        MoveInGroup(-1);
        break;
    case DialogKey::Right:
    case DialogKey::Down:
        MoveInGroup(1);
        break;
    }
}

void ModalDialog::Mnemonic(char letter)
{
    // Both letters are lowered so that case does not matter. The cast to unsigned char is needed
    // because std::tolower is undefined for negative values, which a plain char above 127 may
    // have.
    const int wanted = std::tolower(static_cast<unsigned char>(letter));
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const Label label = LabelOf(m_controls[i].text);
        if (label.mnemonic >= 0 && std::tolower(static_cast<unsigned char>(label.shown[label.mnemonic])) == wanted) {
            Activate(i);
            return;
        }
    }
}

void ModalDialog::Click(int id)
{
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].id == id && id != DialogIdStatic) {
            Activate(i);
            return;
        }
}

// Closing the window is only a request: the handler receives the cancel id and the dialog goes on
// until End is called.
void ModalDialog::CloseWindow() { SendCommand(DialogIdCancel); }

int ModalDialog::FocusId() const { return m_focus >= 0 ? m_controls[m_focus].id : DialogIdStatic; }

void ModalDialog::Paint(std::uint16_t* pixels, int pitchBytes) const
{
    // Canvas counts its pitch in 16-bit pixels, hence the division of the byte pitch by two.
    Canvas canvas{pixels, pitchBytes / 2, m_clientWidth, m_clientHeight};
    for (int y = 0; y < m_clientHeight; ++y)
        canvas.HLine(0, m_clientWidth, y, canvas.FaceAt(y));
    // The device context gets the same pixels as the canvas, so text lands on top of shapes
    // already drawn there; each control has to paint its shape before its label.
    HDC dc = CreateMemoryDC(pixels, pitchBytes, m_clientWidth, m_clientHeight);
    // The font's point size at 96 dpi as a GDI character height, in the game's own bold face;
    // the layout keeps the template font's base units.
    HFONT font = CreateFontA(-MulDivRound(m_template.pointSize > 0 ? m_template.pointSize : 8, 96, 72), FW_BOLD, kTextFace);
    // Without a device context or font only the background gradient is left in the buffer.
    if (!dc || !font) {
        DeleteObject(font);
        DeleteMemoryDC(dc);
        return;
    }
    HFONT previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const int defaultButton = DefaultButtonIndex();
    // Group boxes first: they frame the controls, whatever their place in the template.
    for (const DialogControl& control : m_controls)
        if (control.kind == DialogControlKind::GroupBox)
            PaintGroupBox(dc, canvas, control);
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const DialogControl& control = m_controls[i];
        // The captured control looks pressed only while the pointer is over it.
        const bool pressed = m_pressedLook && m_captured == static_cast<int>(i);
        const bool focused = m_focus == static_cast<int>(i);
        switch (control.kind) {
        case DialogControlKind::PushButton:
        case DialogControlKind::DefaultPushButton:
            PaintPushButton(dc, canvas, control, defaultButton == static_cast<int>(i), pressed, focused);
            break;
        case DialogControlKind::CheckBox:
            PaintCheckBox(dc, canvas, control, pressed, focused);
            break;
        case DialogControlKind::RadioButton:
            PaintRadioButton(dc, canvas, control, pressed, focused);
            break;
        case DialogControlKind::GroupBox:
            break;
        }
    }
    // The earlier font is selected back first, since GDI does not allow deleting an object that is
    // still selected into a device context.
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteMemoryDC(dc);
}

int ModalDialog::RunHeadless()
{
    std::vector<int> clicks;
    auto found = Scripts().find(m_template.name ? m_template.name : "");
    if (found != Scripts().end()) {
        // The script is taken out of the map before any click runs. It thus serves one run only,
        // and a handler that opens another dialog or sets a new script cannot disturb this loop.
        clicks = std::move(found->second);
        Scripts().erase(found);
    }
    for (int id : clicks) {
        if (m_ended)
            break;
        Click(id);
    }
    // When the script has not ended the dialog, or there was none, the template's default button
    // is pressed. The m_ended test stops after the command that closes it.
    for (const DialogControl& control : m_controls)
        if (!m_ended && control.kind == DialogControlKind::DefaultPushButton)
            SendCommand(control.id);
    End(DialogIdCancel);  // a handler that ignores its buttons must not keep a headless run waiting
    return m_result;
}

namespace {

// The dialog's own window, renderer and streaming texture; gone with the object.
struct DialogWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool videoStarted = false;

    // Answers false on a headless driver as well as on failure, and RunModal then falls back to
    // the headless run. Whatever was created up to that point is released by the destructor.
    bool Open(const char* title, int width, int height)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Trace("Dialog: no video device (%s)\n", SDL_GetError());
            return false;
        }
        videoStarted = true;
        if (IsHeadlessDriver(SDL_GetCurrentVideoDriver()))
            return false;
        window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_HIDDEN);
        if (window)
            renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer) {
            // With a logical size set, SDL scales the picture and reports mouse positions in the
            // same units, so they can be compared with control rectangles directly.
            SDL_RenderSetLogicalSize(renderer, width, height);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
        }
        // The texture stays null if the window or the renderer failed, so this one test covers all
        // three.
        if (!texture) {
            Trace("Dialog: cannot open its window (%s)\n", SDL_GetError());
            return false;
        }
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        return true;
    }

    ~DialogWindow()
    {
        // Released in reverse order of creation, since the texture belongs to the renderer and the
        // renderer to the window.
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        if (videoStarted) {
            // The window service takes only its own window's events; but closing the program's
            // last window also queues a quit request, and that one was the dialog's.
            SDL_PumpEvents();
            SDL_FlushEvent(SDL_QUIT);
            // SDL counts the users of a subsystem, so this gives back only the reference taken in
            // Open and leaves video running for the rest of the program.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
};

}  // namespace

int ModalDialog::RunModal()
{
    m_focus = -1;
    MoveFocus(1);
    if (DialogsAreHeadless())
        return RunHeadless();
    DialogWindow shown;
    if (!shown.Open(m_template.title ? m_template.title : "", m_clientWidth, m_clientHeight))
        return RunHeadless();

    const Uint32 windowId = SDL_GetWindowID(shown.window);
    // Rows are packed without padding, so the pitch handed on is twice the width in bytes.
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(m_clientWidth) * m_clientHeight);
    bool dirty = true;
    while (!m_ended) {
        if (dirty) {
            Paint(pixels.data(), m_clientWidth * 2);
            SDL_UpdateTexture(shown.texture, nullptr, pixels.data(), m_clientWidth * 2);
            SDL_RenderClear(shown.renderer);
            SDL_RenderCopy(shown.renderer, shown.texture, nullptr, nullptr);
            SDL_RenderPresent(shown.renderer);
            dirty = false;
        }
        SDL_Event event;
        // The wait is bounded, so m_ended is looked at again at least about every quarter of a
        // second even when no event comes.
        if (!SDL_WaitEventTimeout(&event, 250))
            continue;
        // Every event listed below causes a repaint; the default branch takes that back, so
        // unrelated events cost no drawing.
        dirty = true;
        switch (event.type) {
        case SDL_QUIT:
            CloseWindow();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == windowId && event.window.event == SDL_WINDOWEVENT_CLOSE)
                CloseWindow();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.windowID == windowId && event.button.button == SDL_BUTTON_LEFT)
                MouseDown(event.button.x, event.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.windowID == windowId)
                MouseMove(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID == windowId && event.button.button == SDL_BUTTON_LEFT)
                MouseUp(event.button.x, event.button.y);
            break;
        case SDL_KEYDOWN: {
            // Auto-repeat is dropped, so holding Enter or Space sends one command and not a stream
            // of them.
            if (event.key.windowID != windowId || event.key.repeat)
                break;
            // SDL's key codes for a to z and 0 to 9 equal their ASCII values, which makes the cast
            // for Mnemonic exact. No Alt is needed for a mnemonic here.
            const SDL_Keycode sym = event.key.keysym.sym;
            const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
            if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)
                KeyDown(DialogKey::Enter, shift);
            else if (sym == SDLK_ESCAPE)
                KeyDown(DialogKey::Escape, shift);
            else if (sym == SDLK_TAB)
                KeyDown(DialogKey::Tab, shift);
            else if (sym == SDLK_SPACE)
                KeyDown(DialogKey::Space, shift);
            else if (sym == SDLK_LEFT)
                KeyDown(DialogKey::Left, shift);
            else if (sym == SDLK_RIGHT)
                KeyDown(DialogKey::Right, shift);
            else if (sym == SDLK_UP)
                KeyDown(DialogKey::Up, shift);
            else if (sym == SDLK_DOWN)
                KeyDown(DialogKey::Down, shift);
            else if ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9))
                Mnemonic(static_cast<char>(sym));
            break;
        }
        default:
            dirty = false;
            break;
        }
    }
    return m_result;
}

void SetDialogScript(const char* templateName, std::vector<int> clickIds)
{
    // Replaces an earlier script for the same template. A null name becomes the empty key, the
    // same rule RunHeadless uses for its lookup.
    Scripts()[templateName ? templateName : ""] = std::move(clickIds);
}

void ClearDialogScripts() { Scripts().clear(); }

bool DialogsAreHeadless()
{
    // Reads the environment and not SDL's current driver, so it can answer before video has been
    // started.
    return HeadlessRequested() || IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER"));
}

}  // namespace platform
