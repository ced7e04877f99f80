// The score table's tab and cell rules, the text fields of the name and e-mail dialogs, and
// the connection dialogs over a headless dialog world.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/GameApp.h"
#include "app/Settings.h"
#include "game/LevelParams.h"
#include "gui/GuiControl.h"
#include "net/HighScoreMgr.h"
#include "screens/NetDialogs.h"
#include "screens/ScoresScreen.h"
#include "support/dialog_world.h"
#include "support/free_port.h"
#include "support/http_fixture.h"

namespace {

using testing_support::DialogWorld;

TEST(ScoresScreenRules, StartTabByModeAndRanks)
{
    // Left unfilled, because the cases need only its address; a null pointer stands for a game
    // without a new entry.
    HighScoreEntry newest;
    struct Case {
        int mode;
        const HighScoreEntry* entry;
        int daily, allTime;
        int tab;
    };
    // A rank counts from 1 to 20; 0 and 21 mean off the table. The all-time rank is preferred to
    // the daily one, and with neither the mode's first tab opens: 3 and 7 give tab 3, 3 and 0 give
    // tab 2, 21 and 21 give tab 1. Scenic mode uses the same order three tabs further on. Without
    // an entry the ranks are ignored, even when both are 1.
    const Case cases[] = {
        {PLAYMODE_QUORVIK, &newest, 3, 7, 3},   {PLAYMODE_QUORVIK, &newest, 3, 0, 2},
        {PLAYMODE_QUORVIK, &newest, 21, 21, 1}, {PLAYMODE_QUORVIK, nullptr, 1, 1, 1},
        {PLAYMODE_SCENIC, &newest, 0, 20, 6},   {PLAYMODE_SCENIC, &newest, 20, 0, 5},
        {PLAYMODE_SCENIC, &newest, 0, 0, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CScoresScreen::StartTab(c.mode, c.entry, c.daily, c.allTime), c.tab)
            << "mode " << c.mode << " daily " << c.daily << " all-time " << c.allTime;
}

TEST(ScoresScreenRules, TabHitsIncludeTheTwoPixelMarginAndThirdValuesFormat)
{
    // Tab 1 starts at 20, 74 and measures 115 by 31. With the margin it takes x from 18 to 137,
    // both included, and 0 means that no tab was hit. The lower edge is tried on tab 6: y = 107
    // still hits and 108 does not.
    EXPECT_EQ(CScoresScreen::HitTestTab(18, 72), 1);
    EXPECT_EQ(CScoresScreen::HitTestTab(17, 80), 0);
    EXPECT_EQ(CScoresScreen::HitTestTab(20 + 115 + 2, 80), 1);
    EXPECT_EQ(CScoresScreen::HitTestTab(700, 74 + 31 + 2), 6);
    EXPECT_EQ(CScoresScreen::HitTestTab(700, 74 + 31 + 3), 0);
    // The tab decides the format: 1 and 3 show seconds as minutes with two-digit seconds, so 65
    // becomes 1:05, while tab 4 shows the plain number.
    EXPECT_EQ(CScoresScreen::FormatThird(1, 65), "1:05");
    EXPECT_EQ(CScoresScreen::FormatThird(3, 600), "10:00");
    EXPECT_EQ(CScoresScreen::FormatThird(4, 65), "65");
    // Comparing addresses shows that BoardOfTab hands out the global board itself and not a copy.
    EXPECT_EQ(&CScoresScreen::BoardOfTab(2), &g_aHighScoreBoards[kDailyBoards]);
    EXPECT_EQ(&CScoresScreen::BoardOfTab(6), &g_aHighScoreBoards[kAllTimeBoards + 1]);
}

TEST(TextFields, TypingWithTheCursor)
{
    struct Case {
        std::string text;
        bool cursor;
        int character;
        bool changed;
        std::string after;
    };
    const std::string thirty(30, 'a');
    // The limit of 31 passed below includes the cursor character, so the same 30 letters refuse a
    // key with the cursor and take it without. A refused key must return false and leave the text
    // alone. Codes 31 and 127 lie just outside printable ASCII, which runs from 32 to 126;
    // backspace is a control code too but has to work as an edit.
    const Case cases[] = {
        {"Ann", true, 'e', true, "Anne"},
        {thirty, true, 'b', false, thirty},         // 30 and the cursor make 31
        {thirty, false, 'b', true, thirty + "b"},
        {"Ann", true, VK_BACK, true, "An"},
        {"", true, VK_BACK, false, ""},             // only the cursor is left
        {"A", true, 127, false, "A"},
        {"A", true, 31, false, "A"},
    };
    for (const Case& c : cases) {
        // TypeIntoField edits its argument in place, so each case works on a copy and the failure
        // message can still show the text it began with.
        std::string text = c.text;
        EXPECT_EQ(TypeIntoField(text, c.cursor, 31, c.character), c.changed) << c.text << " + " << c.character;
        EXPECT_EQ(text, c.after);
    }
}

// Fixture for the connection dialogs: the state manager builds the real dialogs from a callback,
// blank pictures stand in for their art, and a loopback HTTP server answers the network check.
// Dialog timing runs on the fake clock that Frames moves, while the network needs real time.
class OnlineDialogsTest : public DialogWorld {
protected:
    void SetUp() override
    {
        DialogWorld::SetUp();
        // The four dialogs under test are built as themselves, other known states as a bare
        // CGameState, and an unknown id gives null. The objects go to the state manager as raw
        // pointers, and no test deletes them.
        states.SetCreateCallback([](int id, int, int, int) -> CStateBase* {
            switch (id) {
            case GS_NETCHECK:
                return new CNetCheckDialog;
            case GS_NONET:
                return new CNoNetDialog;
            case GS_NOCOMM:
                return new CNoCommDialog;
            case GS_EMAILCAPTURE:
                return new CEmailCaptureDialog;
            default:
                return IsKnownGameState(id) ? new CGameState : nullptr;
            }
        });
        for (int frame : {7, 9, 10, 12})
            ASSERT_NE(root.m_pImageSetMgr->AddBlank("GAME_MESSAGEBOXES", 450, 300, frame, true), nullptr);
        Faces("GAME_CHECKBOXES", 18, 18, 0x0055);
        Faces("GAME_BUTTONS_DLGSUBMIT", 108, 34, 0x0066);
        Faces("GAME_BUTTONS_DLGNOTHANKS", 120, 34, 0x0077);
        g_MessageBoxRequest.bFade = false;
        // The settings are global and outlive a test, and the check-box test turns some of them
        // on; the reset gives each test the defaults.
        OnlineSettings() = CGameSettings{};
        ASSERT_GT(m_Server.Start(), 0);
    }
    void TearDown() override
    {
        // The host is cleared while m_Server still exists, since a later test must not be left
        // with the address of a server that has gone.
        SetLeaderBoardHost(nullptr);
        DialogWorld::TearDown();
    }

    // Frames of the current dialog, the fake clock moving by `ms` before each.
    void Frames(int count, std::uint32_t ms)
    {
        for (int i = 0; i < count; ++i) {
            platform::AdvanceFakeClock(ms);
            CStateMgr::ScreenCall call(states);
            // The current state is looked up anew for each frame, because a dialog can close
            // during its own Frame and the old pointer must not be used again.
            if (CStateBase* current = states.Current())
                current->Frame();
        }
    }

    LoopbackHttpServer m_Server;
};

TEST_F(OnlineDialogsTest, NetCheckStaysUpForItsMinimumAndReportsTheCheck)
{
    struct Case {
        std::string host;
        LPARAM result;
    };
    // The first host answers; the second is a loopback port that was found free, so with no
    // listener there the check fails and reports CMD_CANCEL.
    const Case cases[] = {
        {m_Server.Host(), CMD_OK},
        {"127.0.0.1:" + std::to_string(fixtures::FreeLoopbackPort()), CMD_CANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        SetLeaderBoardHost(c.host.c_str());
        ASSERT_TRUE(PushNetCheckDialog(false));
        EXPECT_FALSE(PushNoNetDialog(false));  // one dialog at a time
        auto* dialog = dynamic_cast<CNetCheckDialog*>(states.Current());
        ASSERT_NE(dialog, nullptr);
        // The check answers at once, but the dialog stays its 750 ms; an early Esc does nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Two frames of 300 ms reach 600, still short of 750, so the Esc that follows is ignored
        // and nothing is posted. The 200 ms frame after it reaches 800, and the dialog closes with
        // its one result.
        Frames(2, 300);
        dialog->OnKeyDown(VK_ESCAPE, 0);
        EXPECT_EQ(states.Current(), dialog);
        EXPECT_TRUE(Posted().empty());
        Frames(1, 200);
        // From here on the pointer is only compared and no longer followed, as the dialog may be
        // gone.
        EXPECT_NE(states.Current(), dialog);
        const auto posted = Posted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0], std::make_pair(CMD_NETCHECKDONE, c.result));
    }
}

TEST_F(OnlineDialogsTest, EmailAddressesAreCheckedOnSubmit)
{
    struct Case {
        const char* typed;
        bool accepted;
    };
    // The first two differ by one letter after the last dot: two letters pass and one does not.
    // The third ends well enough but has a comma.
    const Case cases[] = {{"a@b.cd", true}, {"a@b.c", false}, {"ab@c,de.f", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        g_sStoredEmailAddress.clear();
        ASSERT_TRUE(PushEmailCaptureDialog(true));
        auto* dialog = dynamic_cast<CEmailCaptureDialog*>(states.Current());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->m_Controls.GetCount(), 2);
        for (const char* p = c.typed; *p; ++p)
            dialog->OnChar(static_cast<WPARAM>(*p), 0);
        dialog->OnKeyDown(VK_RETURN, 0);
        // The key's outcome is read only after the posted messages have been delivered. The reply
        // tells in its lParam which button closed the dialog.
        const auto replies = Deliver(Posted());
        if (c.accepted) {
            EXPECT_EQ(g_sStoredEmailAddress, c.typed);
            EXPECT_NE(states.Current(), dialog);
            ASSERT_EQ(replies.size(), 1u);
            EXPECT_EQ(replies[0], std::make_pair(CMD_EMAILCLOSED, static_cast<LPARAM>(CMD_SUBMIT)));
        } else {
            EXPECT_EQ(states.Current(), dialog);
            // A refused address empties the field, stores nothing and keeps the dialog open. The
            // Esc below closes it, so that the next case can push a fresh one.
            EXPECT_EQ(dialog->Address(), "");
            EXPECT_TRUE(g_sStoredEmailAddress.empty());
            dialog->OnKeyDown(VK_ESCAPE, 0);
            const auto closed = Deliver(Posted());
            ASSERT_EQ(closed.size(), 1u);
            EXPECT_EQ(closed[0], std::make_pair(CMD_EMAILCLOSED, static_cast<LPARAM>(CMD_NOTHANKS)));
        }
    }
}

TEST_F(OnlineDialogsTest, TheLabelsBesideTheCheckBoxesToggleTheirSettings)
{
    struct Case {
        int id;
        int labelDx, labelDy;  // from the box's top-left
        // A pointer to member lets each row name the flag its label toggles; it is read below
        // through OnlineSettings().
        bool CGameSettings::*setting;
        int closeKey;
        int result;
    };
    const Case cases[] = {
        {GS_NONET, 45 + 250, 262, &CGameSettings::m_bAlwaysConnected, VK_ESCAPE, CMD_NONETCLOSED},
        {GS_NOCOMM, 81 + 180, 232, &CGameSettings::m_bDisableWorldRecords, VK_SPACE, CMD_NOCOMMCLOSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_MessageBoxRequest.bDim = false;
        ASSERT_TRUE(states.Push(c.id));
        auto* dialog = dynamic_cast<CDialogScreen*>(states.Current());
        ASSERT_NE(dialog, nullptr);
        const int x = dialog->m_nBoxLeft + c.labelDx, y = dialog->m_nBoxTop + c.labelDy;
        // The press and the release are at the same point, on the label and well away from the
        // 18-pixel box face.
        dialog->OnLButtonDown(0, x, y);
        dialog->OnLButtonUp(0, x, y);
        // Delivering here carries out the click before the flag is read, and keeps its messages
        // apart from the single reply expected to the closing key.
        Deliver(Posted());
        EXPECT_TRUE(OnlineSettings().*c.setting);
        dialog->OnKeyDown(static_cast<WPARAM>(c.closeKey), 0);
        const auto replies = Deliver(Posted());
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].first, c.result);
        EXPECT_NE(states.Current(), dialog);
    }
}

}  // namespace
