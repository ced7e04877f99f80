#pragma once
// PICTURE: the small dialog of custom-picture options. It shows how many custom pictures
// exist, adds one straight from an image file, asks to remove all of them and switches
// whether cars show custom pictures (ShowCustom, taken on OK only).
#include "screens/DialogScreen.h"

class CDialogCheckBox;

constexpr int CMD_PICTURE_CLEAR = 43084;
constexpr int CMD_PICTURE_SHOWCUSTOM = 43086;
constexpr int CMD_PICTURE_HIDECUSTOM = 43087;
constexpr int CMD_PICTURE_ADD = 43088;

class CPictureDialog : public CDialogScreen {
public:
    static constexpr int kBoxFrame = 22;

    bool Enter(int id, int p1, int p2, int flags) override;
    bool Frame() override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool Suspend(int) override { return true; }
    bool Resume(int) override { return true; }
    int BuildControls() override;
    bool DrawDialog(bool redraw) override { return DrawBoxWithControls(redraw); }
    bool Redraw(bool noPresent) override;

    void SyncCheckBox();
    void DrawCount(int count);
    void RedrawKeepingChoice();

    CDialogCheckBox* m_pCheckBox = nullptr;  // owned by the control list
    bool m_bShowCustom = true;               // the working copy
    int m_nCountShown = -1;
};
