/*
 * Holds the one message box request and the table that ties button commands to their pictures. The
 * short forms load or take a text and end in ShowMessageBox, which copies the caller's values into
 * the request, turns commands into table rows and pushes the box state. Values it does not set,
 * such as the frame, the fade and the header size, stay as Reset or another dialog left them.
 */
#include "screens/MessageBox.h"

#include <algorithm>
#include <cstring>

#include "app/GameApp.h"
#include "app/StateMgr.h"
#include "gui/StringTable.h"
#include "screens/DialogScreen.h"

// Reset looks up the OK row while globals are still being initialised. That works although the
// table stands below, because the table consists of constants and is ready before any code runs.
MessageBoxRequest g_MessageBoxRequest = [] {
    MessageBoxRequest request{};
    request.Reset();
    return request;
}();

// The row number is what nButtonKind stores, and other dialogs name rows by fixed numbers, so the
// order must not change.
const DialogButtonRow g_DialogButtonTable[kDialogButtonRows] = {
    {0, nullptr},
    {CMD_OK, "GAME_BUTTONS_OK"},
    {CMD_CANCEL, "GAME_BUTTONS_CANCEL"},
    {CMD_YES, "GAME_BUTTONS_YES"},
    {CMD_NO, "GAME_BUTTONS_NO"},
    {CMD_NOTHANKS, "GAME_BUTTONS_DLGNOTHANKS"},
    {CMD_SUBMIT, "GAME_BUTTONS_DLGSUBMIT"},
};

namespace {

constexpr const char* kDefaultHeader = "GAME_MESSAGEBOXHEADERS_DEFAULT";
// What ShowMessageBoxFromResource takes of a string.
constexpr int kMaxResourceText = 1021;

// At most `limit` characters of the text into the field, upper-cased when asked.
template <std::size_t N>
void CopyField(char (&field)[N], const char* text, std::size_t limit, bool upper)
{
    static_assert(N > 0);
    // One place is kept for the terminator and a null text gives an empty field. A header of 300
    // characters is cut to 255, with the terminator at index 255.
    const std::size_t length = text ? std::min({std::strlen(text), limit, N - 1}) : 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        field[i] = upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    field[length] = '\0';
}

}  // namespace

void MessageBoxRequest::Reset()
{
    nButtonKind[0] = FindDialogButtonRow(CMD_OK);
    nButtonKind[1] = nButtonKind[2] = nButtonKind[3] = 0;
    nBoxFrame = 1;
    nTextSize = 16;
    nHeaderSize = 32;
    bDim = true;
    nButtonThreshold = 1;
    bFade = true;
    nFadeTime = 250;
    nFadeAlpha = 96;
    bHeaderIsImage = false;
    szHeader[0] = '\0';
    szText[0] = '\0';
    nBoxId = 0;
}

int FindDialogButtonRow(int command)
{
    // The search skips the none row; command 0 still ends up there through the final return.
    for (int row = 1; row < kDialogButtonRows; ++row)
        if (g_DialogButtonTable[row].nCommand == command)
            return row;
    return 0;
}

int GetDialogButtonCommand(int row) { return row >= 0 && row < kDialogButtonRows ? g_DialogButtonTable[row].nCommand : 0; }

void ShowMessageBox(int boxId, const char* header, const char* text, int command0, int command1, int command2,
                    int command3, bool headerIsImage, int textSize, bool dim)
{
    CStateMgr* states = DialogStateMgr();
    // Tested before the request is touched, so an open dialog keeps the values it is using.
    if (!states || states->Suspended())
        return;
    MessageBoxRequest& request = g_MessageBoxRequest;
    request.bHeaderIsImage = headerIsImage;
    request.nBoxId = boxId;
    request.nTextSize = textSize;
    request.bDim = dim;
    // An image set name keeps its case; only a header shown as text is upper-cased.
    CopyField(request.szHeader, header, MessageBoxRequest::kMaxHeader, !headerIsImage);
    CopyField(request.szText, text, MessageBoxRequest::kMaxText, true);
    const int commands[4] = {command0, command1, command2, command3};
    for (int i = 0; i < 4; ++i)
        request.nButtonKind[i] = FindDialogButtonRow(commands[i]);
    states->Push(GS_MESSAGEBOX);
}

void ShowMessageBoxFromResource(int boxId, const char* header, UINT stringId, int command0, int command1, int command2,
                                int command3, bool headerIsImage, int textSize, bool dim)
{
    char text[kMaxResourceText + 1];
    LoadGameString(stringId, text, sizeof text);
    ShowMessageBox(boxId, header, text, command0, command1, command2, command3, headerIsImage, textSize, dim);
}

void ShowOkMessageBox(UINT stringId, bool dim, int boxId)
{
    // String id 0 means there is no message: no box opens and the request stays as it was.
    if (stringId == 0)
        return;
    char text[MessageBoxRequest::kMaxText + 1];
    LoadGameString(stringId, text, sizeof text);
    ShowMessageBox(boxId, kDefaultHeader, text, CMD_OK, 0, 0, 0, true, 16, dim);
}

void ShowYesNoMessageBox(UINT stringId, bool dim, int boxId)
{
    if (stringId == 0)
        return;
    char text[MessageBoxRequest::kMaxText + 1];
    LoadGameString(stringId, text, sizeof text);
    ShowMessageBox(boxId, kDefaultHeader, text, CMD_YES, CMD_NO, 0, 0, true, 16, dim);
}

void ShowOkMessageBoxText(const char* text, bool dim, int boxId)
{
    if (text)
        ShowMessageBox(boxId, kDefaultHeader, text, CMD_OK, 0, 0, 0, true, 16, dim);
}
