/*
 * Carries one dialog through its stages: name entry or a cheat notice, then the score submission,
 * then a failure box if that goes wrong. Enter picks the first stage from the screen below,
 * OnCommand moves it on, and Frame steps the submission through PollSubmission until it ends.
 * Drawing, buttons and keys read the same stage flags, so a change of stage sets the flags first
 * and redraws afterwards. The scores screen gets the outcome through shared globals: the score
 * boards, the newest entry and its ranks.
 */
#include "screens/ScoreNameDialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/AppGlobals.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/SaveGames.h"
#include "app/Settings.h"
#include "app/StateMgr.h"
#include "game/GameGlobals.h"
#include "gui/GuiImageControls.h"
#include "gui/StringTable.h"
#include "net/HighScoreMgr.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "screens/MessageBox.h"
#include "screens/NetDialogs.h"

namespace {

constexpr int kHeaderCheatString = 41066;
constexpr int kTextCheatString = 41067;
constexpr int kOkRow = 1, kCancelRow = 2;

// Each character passes through unsigned char, because toupper is undefined for negative values,
// which a signed char gives for codes above 127.
std::string UpperCased(const char* text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Entries are matched by the values a table shows; gameguid takes no part in it.
bool SameGame(const HighScoreEntry& a, const HighScoreEntry& b)
{
    return a.score == b.score && a.level == b.level && a.third == b.third && std::strcmp(a.name, b.name) == 0;
}

}  // namespace

bool CScoreNameDialog::Enter(int id, int p1, int p2, int flags)
{
    m_bCursorShown = m_bCheat = m_bSubmitMode = m_bSubmitRunning = m_bFailureShown = m_bCloseAtOnce = false;
    m_Working.nFrame = 5;
    // Drops the results of an earlier game, so that neither PlaceNewestEntry nor the scores screen
    // takes an old entry or rank for this one. Rank 0 means not placed.
    g_pNewestScoreEntry = nullptr;
    g_nHomeRank = g_nDailyRank = g_nAllTimeRank = 0;
    // Only the boards that will be fetched are emptied; the home boards before kDailyBoards hold
    // the scores to be sent.
    for (int board = kDailyBoards; board < 6; ++board)
        g_aHighScoreBoards[board].Clear();
    g_MessageBoxRequest.szHeader[0] = g_MessageBoxRequest.szText[0] = '\0';

    const CGameState* below = ScreenBelow();
    bool entered;
    if (!below || below->m_nId != GS_PLAY) {
        m_bSubmitMode = true;
        if (OnlineSettings().m_bDisableWorldRecords) {
            // Nothing to send: the first Frame pops the dialog again.
            m_bCloseAtOnce = true;
            return CGameState::Enter(id, p1, p2, flags);
        }
        UseBoxFrame("GAME_WORKING", 1);
        entered = EnterDialog(id, p1, p2, flags);
        if (entered)
            BeginSubmission();
    } else if (g_bCheatUsed) {
        m_bCheat = true;
        UseBoxFrame(kMessageBoxSet, 1);
        char text[512] = {};
        LoadGameString(kHeaderCheatString, text, sizeof text);
        std::snprintf(g_MessageBoxRequest.szHeader, sizeof g_MessageBoxRequest.szHeader, "%s", UpperCased(text).c_str());
        LoadGameString(kTextCheatString, text, sizeof text);
        std::snprintf(g_MessageBoxRequest.szText, sizeof g_MessageBoxRequest.szText, "%s", UpperCased(text).c_str());
        entered = EnterDialog(id, p1, p2, flags);
    } else {
        UseBoxFrame(kMessageBoxSet, 5);
        // Cut to 30 characters, so that name and cursor together fit the 31 of kMaxName.
        m_sName = OnlineSettings().m_sHighScoreDefaultName.substr(0, kMaxName - 1);
        m_bCursorShown = true;
        m_nLastBlink = g_nGameClock;
        entered = EnterDialog(id, p1, p2, flags);
    }
    m_nEnterCommand = CMD_OK;
    m_nEscCommand = CMD_CANCEL;
    return entered;
}

// Starts no transfer itself: it resets the clock and the counters, and the next PollSubmission
// starts board 0.
void CScoreNameDialog::BeginSubmission()
{
    m_nSubmitStart = timeGetTime();
    m_Working.nLastStep = m_nSubmitStart;
    m_nNextBoard = 0;
    std::fill(std::begin(m_abStartRefused), std::end(m_abStartRefused), false);
    m_bSubmitRunning = true;
}

bool CScoreNameDialog::Frame()
{
    if (m_bCloseAtOnce) {
        if (CStateMgr* states = DialogStateMgr())
            states->Pop();
        return true;
    }
    m_Controls.Update();
    m_Controls.Draw(false);
    if (m_bSubmitMode && m_bSubmitRunning) {
        // PollSubmission returns true after a failure too, but has then set m_bFailureShown, so
        // that flag must be tested after the call. Success pops the dialog; failure keeps it open
        // with the new box.
        if (PollSubmission() && !m_bFailureShown) {
            if (CStateMgr* states = DialogStateMgr())
                states->Pop();
            return true;
        }
        if (!m_bFailureShown)
            m_Working.Step(*this, 402, 316);
    } else if (InNameEntry() && g_nGameClock - m_nLastBlink >= kBlinkMs) {
        // Blinking is timed by g_nGameClock, the submission by timeGetTime; the two must not be
        // mixed in one difference.
        m_bCursorShown = !m_bCursorShown;
        m_nLastBlink = g_nGameClock;
        DrawNameField(false);
    }
    Present(true);
    return true;
}

// Each call polls the boards already started, starts at most one more and then judges all six
// together. One failed board ends the whole submission, while success has to wait until no board
// is busy.
bool CScoreNameDialog::PollSubmission()
{
    if (OnlineSettings().m_bDisableWorldRecords)
        return false;
    const std::uint32_t now = timeGetTime();
    int state[kBoards];
    for (int d = 0; d < kBoards; ++d) {
        // A board not yet started counts as busy, which keeps the submission from ending as a
        // success before all six have had their turn.
        if (d >= m_nNextBoard)
            state[d] = CHighScoreMgr::COMM_BUSY;
        else if (m_abStartRefused[d])
            state[d] = CHighScoreMgr::COMM_FAILED;
        else
            state[d] = g_aHighScoreBoards[d].CommPoll();
    }
    const int d = m_nNextBoard;
    if (d < kBoards) {
        const bool previousEnded = d > 0 && (state[d - 1] == CHighScoreMgr::COMM_DONE || state[d - 1] == CHighScoreMgr::COMM_NONE);
        // Board 3, for example, may start once board 2 has ended, or after 3 * 333 = 999 ms even
        // if board 2 is still running. The unsigned difference stays right when timeGetTime wraps
        // round to 0.
        if (d == 0 || previousEnded || now - m_nSubmitStart >= kBoardStepMs * static_cast<std::uint32_t>(d)) {
            CHighScoreMgr& board = g_aHighScoreBoards[d];
            const bool started = d < kDailyBoards ? board.BeginPutEntriesToServer() : board.BeginGetEntriesFromServer();
            m_abStartRefused[d] = !started;
            state[d] = started ? CHighScoreMgr::COMM_BUSY : CHighScoreMgr::COMM_FAILED;
            ++m_nNextBoard;
        }
    }
    const bool failed = std::find(std::begin(state), std::end(state), CHighScoreMgr::COMM_FAILED) != std::end(state);
    const bool busy = std::find(std::begin(state), std::end(state), CHighScoreMgr::COMM_BUSY) != std::end(state);
    if (!failed && busy)
        return false;
    m_bSubmitMode = m_bSubmitRunning = false;
    if (failed) {
        // When one board fails others may still be running, so all are cancelled before the
        // failure box appears.
        for (CHighScoreMgr& board : g_aHighScoreBoards)
            board.CommCancel();
        ShowSubmitFailure();
        return true;
    }
    const int mode = ScoreTableIndexForMode(g_nPlayMode);
    PlaceNewestEntry(kDailyBoards + mode, g_nDailyRank);
    PlaceNewestEntry(kAllTimeBoards + mode, g_nAllTimeRank);
    return true;
}

// Rank 4 is compared with Entry(3), as ranks count from 1. A rank outside the board, such as 0,
// changes nothing, and a full board gives up its last entry before the copy goes in.
void CScoreNameDialog::PlaceNewestEntry(int boardIndex, int rank)
{
    const HighScoreEntry* newest = g_pNewestScoreEntry;
    if (!newest || rank < 1 || rank > CHighScoreMgr::kBoardRanks)
        return;
    CHighScoreMgr& board = g_aHighScoreBoards[boardIndex];
    if (rank <= board.Count() && SameGame(board.Entry(rank - 1), *newest))
        return;
    if (board.Count() >= board.Capacity())
        board.DropLast();
    board.AddEntryCopy(*newest);
}

// Reached from a failed poll and from Cancel. The flags come before Redraw because BuildControls
// and DrawDialog choose by them, and m_bControlsBuilt is cleared so that the old Cancel button
// gives way to OK and the check box.
void CScoreNameDialog::ShowSubmitFailure()
{
    m_bSubmitMode = false;
    m_bFailureShown = true;
    UseBoxFrame(kMessageBoxSet, 12);
    m_bControlsBuilt = false;
    KeepPictureForCrossFade();
    Redraw(false);
}

// Positions are measured from the box, so UseBoxFrame has to select the picture first. Returns the
// number of controls made.
int CScoreNameDialog::BuildControls()
{
    m_Controls.Clear();
    m_Controls.Init(g_hMainWnd, nullptr);
    int made = 0;
    if (m_bSubmitMode) {
        const int rows[] = {kCancelRow};
        made = AddButtonRow(rows, 1, m_nBoxTop + m_nBoxHeight - 30);
    } else if (m_bFailureShown) {
        const int rows[] = {kOkRow};
        made = AddButtonRow(rows, 1, m_nBoxTop + m_nBoxHeight - 84);
        // Beside the label that the box picture prints, as in NOCOMM, which shows the same box.
        made += AddBoxCheckBox(*this, m_nBoxLeft + 81, m_nBoxTop + 232, 200, false) ? 1 : 0;
    } else {
        const int rows[] = {kOkRow};
        made = AddButtonRow(rows, 1, m_nBoxTop + m_nBoxHeight - kRowOffsetFromBottom);
    }
    m_bControlsBuilt = true;
    return made;
}

bool CScoreNameDialog::DrawDialog(bool redraw)
{
    if (!DrawBox(redraw))
        return false;
    // The cheat notice takes this path as well, since DrawNameField draws its texts in place of
    // the field.
    if (!m_bSubmitMode && !m_bFailureShown)
        DrawNameField(false);
    return DrawControls(redraw);
}

void CScoreNameDialog::DrawNameField(bool toComposed)
{
    CDirSurf* target = toComposed && g_pDialogWorkSurface[0] ? g_pDialogWorkSurface[0] : m_Painter.TargetSurface();
    const int l = m_nBoxLeft, t = m_nBoxTop;
    if (m_bCheat) {
        m_Painter.DrawText(target, g_MessageBoxRequest.szHeader, l + 50, t + 22, l + m_nBoxWidth - 50, t + 58,
                           g_MessageBoxRequest.nHeaderSize, 1, 1, "Arial");
        m_Painter.DrawText(target, g_MessageBoxRequest.szText, l + 30, t + 50, l + m_nBoxWidth - 30, t + m_nBoxHeight - 40,
                           g_MessageBoxRequest.nTextSize, 1, 1, "Arial");
        return;
    }
    const std::string shown = m_sName + (m_bCursorShown ? "_" : "");
    DrawTextField(target, {l + 36, t + 163, l + 415, t + 188}, {l + 38, t + 164, l + 413, t + 187}, shown.c_str(), 20, RGB(8, 8, 8));
}

bool CScoreNameDialog::OnChar(WPARAM character, LPARAM)
{
    if (!InNameEntry() || m_bCloseAtOnce)
        return true;
    if (!TypeIntoField(m_sName, m_bCursorShown, kMaxName, static_cast<int>(character)))
        return true;
    DrawNameField(false);
    PlayGuiSound(g_ScreenServices.framework, "GAME_TICK");
    return true;
}

// Keys post a command instead of acting, so they end up in OnCommand just as the buttons do. Enter
// is ignored while a submission runs.
bool CScoreNameDialog::OnKeyDown(WPARAM key, LPARAM)
{
    if (m_bCloseAtOnce)
        return true;
    int command = 0;
    if (key == VK_RETURN && !m_bSubmitMode)
        command = CMD_OK;
    else if (key == VK_ESCAPE)
        command = m_bSubmitMode ? CMD_CANCEL : CMD_OK;  // Esc accepts the name as well
    if (command)
        PostMessage(g_hMainWnd, WM_COMMAND, static_cast<WPARAM>(command), 0);
    return true;
}

bool CScoreNameDialog::OnCommand(int, int id, LPARAM)
{
    if (m_bCloseAtOnce)
        return false;
    CGameSettings& settings = OnlineSettings();
    switch (id) {
    case CMD_OK:
        if (m_bFailureShown) {
            Close(CMD_OK);
            return true;
        }
        // Swallowed, so that a second OK cannot restart a submission under way.
        if (m_bSubmitMode)
            return true;
        // A game with cheats adds no home score, yet still goes on to the submission below unless
        // world records are off.
        if (!m_bCheat) {
            m_bCursorShown = false;
            // An empty name keeps the score under the default name rather than losing it.
            std::string name = m_sName;
            if (name.empty())
                name = settings.m_sHighScoreDefaultName.empty() ? kFallbackName : settings.m_sHighScoreDefaultName;
            AddHomeScore(name.c_str());
            settings.m_sHighScoreDefaultName = name;
        }
        if (settings.m_bDisableWorldRecords) {
            Close(CMD_OK);
            return true;
        }
        m_bSubmitMode = true;
        BeginSubmission();
        // Redrawn without the cursor, and before UseBoxFrame, because the field is placed by the
        // current box.
        DrawNameField(true);
        UseBoxFrame("GAME_WORKING", 1);
        KeepPictureForCrossFade();
        m_bControlsBuilt = false;
        Redraw(false);
        return false;
    case CMD_CANCEL:
        // Cancelling a submission does not close the dialog; it leads to the same box as a
        // failure.
        if (m_bSubmitMode) {
            for (CHighScoreMgr& board : g_aHighScoreBoards)
                board.CommCancel();
            m_bSubmitRunning = false;
            ShowSubmitFailure();
        } else {
            Close(CMD_CANCEL);
        }
        return true;
    case CMD_CHECKBOXOFF:
    case CMD_CHECKBOXON:
        // Applies at once: the next OK after a game stops at the home table, and the next Enter
        // over another screen closes straight away.
        settings.m_bDisableWorldRecords = id == CMD_CHECKBOXON;
        return true;
    default:
        return false;
    }
}

// When closing at once, Enter has skipped EnterDialog, so there is no box to draw.
bool CScoreNameDialog::Redraw(bool noPresent) { return !m_bCloseAtOnce && CDialogScreen::Redraw(noPresent); }

void CScoreNameDialog::Close(int command) { CloseDialog(command, CMD_SCORENAMECLOSED, command); }
