#pragma once
// The dialogs around the on-line features: NETCHECK waits while the connection check runs,
// NONET asks what to do without a connection, NOCOMM tells that the scores server did not
// answer, EMAILCAPTURE takes an e-mail address. Each reports by a result command with the
// pressed button as lParam. Also the small pieces these dialogs and the score-name dialog
// share: dialog check boxes and text fields.
#include <string>

#include "net/TolCheckINetConn.h"
#include "platform/text.h"
#include "screens/DialogScreen.h"

struct CGameSettings;

constexpr int CMD_SCORENAMECLOSED = 42066;
constexpr int CMD_EMAILCLOSED = 42085;
constexpr int CMD_NETCHECKDONE = 42097;
constexpr int CMD_NONETCLOSED = 42098;
constexpr int CMD_CHECKBOXOFF = 42099;
constexpr int CMD_CHECKBOXON = 42100;
constexpr int CMD_NOCOMMCLOSED = 42166;

// The running program's settings (a record of defaults where no application runs).
CGameSettings& OnlineSettings();

// A dialog check box "GAME_CHECKBOXES" centred at the point, its clickable area widened to the
// right over the label printed in the box picture.
bool AddBoxCheckBox(CDialogScreen& dialog, int centreX, int centreY, int widenRight, bool checked);
// A field: the rectangle filled, the text in "Arial" of that height, left and centred
// vertically, in white on the fill colour, within the text rectangle.
void DrawTextField(CDirSurf* surface, const RECT& field, const RECT& textArea, const char* text, int height, COLORREF fill);
// Typing into a text with a blinking cursor: Backspace takes the last character, 32..126 are
// added while the text with a shown cursor stays shorter than `limit`; true when it changed.
bool TypeIntoField(std::string& text, bool cursorShown, std::size_t limit, int character);

bool PushNetCheckDialog(bool dim);
bool PushNoNetDialog(bool dim);
bool PushEmailCaptureDialog(bool dim);

// The address NETCHECK tests: the leader-board service.
std::string NetCheckUrl();

class CNetCheckDialog : public CDialogScreen {
public:
    static constexpr std::uint32_t kMinimumShowMs = 750;
    static constexpr int kCheckTimeOutSeconds = 15;

    bool Enter(int id, int p1, int p2, int flags) override;
    bool Frame() override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    int BuildControls() override { return 0; }
    // Ends the dialog once the check has answered (or at once when forced), never within the
    // first 750 ms.
    void Poll(bool force);

private:
    CTolCheckINetConn m_Check;
    std::uint32_t m_nStartTime = 0;
};

class CNoNetDialog : public CDialogScreen {
public:
    bool Enter(int id, int p1, int p2, int flags) override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    int BuildControls() override;
};

class CNoCommDialog : public CDialogScreen {
public:
    bool Enter(int id, int p1, int p2, int flags) override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    int BuildControls() override;
};

class CEmailCaptureDialog : public CDialogScreen {
public:
    static constexpr std::size_t kMaxAddress = 79;  // with a shown cursor
    static constexpr std::uint32_t kBlinkMs = 250;

    bool Enter(int id, int p1, int p2, int flags) override;
    bool Frame() override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    bool OnChar(WPARAM character, LPARAM lParam) override;
    int BuildControls() override;
    bool DrawDialog(bool redraw) override;
    void DrawAddressField(bool toComposed);

    const std::string& Address() const { return m_sAddress; }

private:
    std::string m_sAddress;  // without the cursor
};

// The address the player gave last (empty until then).
extern std::string g_sStoredEmailAddress;
// Whether the e-mail field's cursor is shown, and when it last blinked (game clock).
extern bool g_bEmailCursorShown;
extern std::uint32_t g_nEmailBlinkTime;
