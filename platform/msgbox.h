#pragma once
// Ownerless message boxes, SDL's where a display is up. Without one (or when SDL cannot show a
// box) the answer comes from a script that tests set, else the box's first button; every box
// is also traced and recorded so tests can see what was asked.
#include <string>
#include <vector>

#include "platform/win32types.h"

constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_YESNOCANCEL = 0x03;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The owner is ignored: boxes stand alone. Closing a box without a button answers its Cancel
// or No.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

namespace platform {

struct ShownMessageBox {
    std::string text, caption;
    UINT type;
    int answer;
};

// The text broken at blanks into lines of at most maxChars characters (a longer word is cut);
// its own line breaks stay. The desktop's box shows text as it is given, however wide.
std::string WrapMessageText(const std::string& text, int maxChars);

// Answers for the next boxes that are not shown on a display, in order.
void ScriptMessageBoxAnswers(std::vector<int> answers);
std::vector<ShownMessageBox> TakeShownMessageBoxes();

}  // namespace platform
