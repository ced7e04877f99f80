#pragma once
// The in-game message box: a box picture, a header picture (or text), an upper-case body text
// and one to four buttons of the dialog button table. Game code fills the one request through
// ShowMessageBox or a short form, which push the MESSAGEBOX state; the box pops itself and
// posts CMD_MESSAGEBOXCLOSED with the caller's box id, the pressed button's command being in
// g_nLastDialogCommand. Other dialogs read the request for their dim flag and button row.
#include <cstddef>

#include "platform/win32types.h"

constexpr int CMD_NOTHANKS = 42102;
constexpr int CMD_SUBMIT = 42103;

struct MessageBoxRequest {
    static constexpr std::size_t kMaxHeader = 255;
    static constexpr std::size_t kMaxText = 4095;

    // Back to the defaults (also done whenever a dialog exits).
    void Reset();

    int nButtonKind[4];    // rows of the button table; 0 = none
    int nBoxFrame;         // frame of "GAME_MESSAGEBOXES"
    int nTextSize;
    int nHeaderSize;
    bool bDim;             // darken the screen below
    int nButtonThreshold;  // nothing depends on it
    bool bFade;            // dialogs fade in and out
    int nFadeTime;         // ms
    int nFadeAlpha;        // dim level a fade reaches
    bool bHeaderIsImage;   // the header names an image set
    char szHeader[kMaxHeader + 1];
    char szText[kMaxText + 1];
    int nBoxId;            // returned as lParam of the result
};
extern MessageBoxRequest g_MessageBoxRequest;

struct DialogButtonRow {
    int nCommand;
    const char* pszImageSet;  // the button's face; null for the none row
};
constexpr int kDialogButtonRows = 7;
extern const DialogButtonRow g_DialogButtonTable[kDialogButtonRows];

// The first row of the command, the none row (0) when there is none.
int FindDialogButtonRow(int command);
// The command of a row; 0 outside the table.
int GetDialogButtonCommand(int row);

// Each does nothing while a dialog is open. Commands that are not in the table give no button.
void ShowMessageBox(int boxId, const char* header, const char* text, int command0, int command1, int command2,
                    int command3, bool headerIsImage, int textSize, bool dim);
void ShowMessageBoxFromResource(int boxId, const char* header, UINT stringId, int command0, int command1, int command2,
                                int command3, bool headerIsImage, int textSize, bool dim);
void ShowOkMessageBox(UINT stringId, bool dim, int boxId);
void ShowYesNoMessageBox(UINT stringId, bool dim, int boxId);
void ShowOkMessageBoxText(const char* text, bool dim, int boxId);
