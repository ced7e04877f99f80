#pragma once
// Modal dialogs drawn by us: a template of controls in dialog units (push buttons, radio
// buttons, check boxes, group boxes), laid out in pixels with the base units of the template's
// font, shown in a small window of its own (never the game window) and run until a command
// handler ends it. The handler plays the part of a Win32 dialog procedure:
//
//   ModalDialog dialog(someTemplate, [&](ModalDialog& d, int id) {   // WM_COMMAND
//       if (id == DialogIdOk) { read d.IsChecked(...); d.End(DialogIdOk); }
//       if (id == DialogIdCancel) d.End(DialogIdCancel);
//   });
//   dialog.SetChecked(...);          // WM_INITDIALOG: set the controls before running
//   int result = dialog.RunModal();  // the value given to End
//
// Default handling, before the handler sees the command: a click (or Space, or the mnemonic)
// toggles a check box and chooses a radio button (unchecking the others of its group); push
// buttons only send their id. Enter sends the focused push button, else the default push
// button; Esc and closing the window send DialogIdCancel. Tab / Shift+Tab move the focus over
// the check boxes, push buttons and one stop per radio group; the arrow keys move within a
// radio group. Alt+letter (or the letter alone) acts on the control whose text marks it "&".
//
// Headless (BRAKKEL_HEADLESS set, or no usable video device) nothing is shown and nothing
// blocks: RunModal plays the script set for the template's name (the control ids to click, in
// order). A dialog its script leaves open, or one without a script, is answered with its
// default push button, as if Enter were pressed at once; one still open after that is ended
// with DialogIdCancel.
#include "platform/win32types.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platform {

constexpr int DialogIdOk = 1;
constexpr int DialogIdCancel = 2;
constexpr int DialogIdStatic = -1;  // controls that send nothing (group boxes)

enum class DialogControlKind { PushButton, DefaultPushButton, RadioButton, CheckBox, GroupBox };

// One control of a template, in dialog units.
struct DialogItemTemplate {
    int id;
    DialogControlKind kind;
    const char* text;  // "&" marks the mnemonic letter
    int x, y, width, height;
    bool startsGroup;  // a radio button that begins a new group
};

struct DialogTemplate {
    const char* name;
    const char* title;
    const char* fontFace;
    int pointSize;
    int width, height;  // dialog units
    std::span<const DialogItemTemplate> items;
};

// Dialog units to pixels as the Win32 dialog manager maps them: x * baseX / 4 and
// y * baseY / 8, rounded to the nearest pixel. The base units are those of the template's
// font at 96 dpi ("MS Sans Serif" 8: 6 by 13 pixels).
struct DialogBaseUnits {
    int x, y;
};
DialogBaseUnits BaseUnitsOf(const DialogTemplate& dialogTemplate);
int DialogUnitsToPixelsX(int units, DialogBaseUnits base);
int DialogUnitsToPixelsY(int units, DialogBaseUnits base);

struct DialogControl {
    int id;
    DialogControlKind kind;
    std::string text;
    RECT rect;  // pixels in the dialog's client area
    int group;  // radio buttons of one group share it
    bool checked;
};

enum class DialogKey { Enter, Escape, Tab, Space, Left, Right, Up, Down };

class ModalDialog {
public:
    using CommandHandler = std::function<void(ModalDialog& dialog, int id)>;

    ModalDialog(const DialogTemplate& dialogTemplate, CommandHandler onCommand);

    const DialogTemplate& Template() const { return m_template; }
    int ClientWidth() const { return m_clientWidth; }
    int ClientHeight() const { return m_clientHeight; }
    std::span<const DialogControl> Controls() const { return m_controls; }
    const DialogControl* FindControl(int id) const;

    // CheckDlgButton / IsDlgButtonChecked: setting a state leaves the other controls alone.
    void SetChecked(int id, bool checked);
    bool IsChecked(int id) const;

    void End(int result);
    bool HasEnded() const { return m_ended; }
    int Result() const { return m_result; }

    // Shows the dialog and runs it until the handler ends it (see the top of this file).
    int RunModal();

    // Input in client pixels and keys, as the modal loop feeds it (tests drive these directly).
    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);
    void KeyDown(DialogKey key, bool shift);
    void Mnemonic(char letter);
    void Click(int id);  // what a full mouse click on the control does
    void CloseWindow();
    int FocusId() const;

    // Draws the whole client area into RGB565 pixels (ClientWidth by ClientHeight).
    void Paint(std::uint16_t* pixels, int pitchBytes) const;

private:
    DialogControl* Find(int id);
    int ControlAt(int x, int y) const;
    bool Focusable(std::size_t index) const;
    void MoveFocus(int step);
    void MoveInGroup(int step);
    void Activate(std::size_t index);
    void SendCommand(int id);
    int DefaultButtonIndex() const;
    int RunHeadless();

    DialogTemplate m_template;
    CommandHandler m_onCommand;
    std::vector<DialogControl> m_controls;
    int m_clientWidth = 0, m_clientHeight = 0;
    int m_focus = -1;     // index into m_controls
    int m_captured = -1;  // control under a held mouse button
    bool m_pressedLook = false;
    bool m_ended = false;
    int m_result = 0;
};

// Headless answers: the next RunModal of the named template clicks these controls in order.
// Each script is used once.
void SetDialogScript(const char* templateName, std::vector<int> clickIds);
void ClearDialogScripts();
// Whether dialogs run without a window (BRAKKEL_HEADLESS set to anything but "0", or the
// dummy / offscreen video driver is chosen).
bool DialogsAreHeadless();

}  // namespace platform
