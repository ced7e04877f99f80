// The state manager's Change, Push and Pop with screens that record what they are asked.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/StateMgr.h"

namespace {

// Drives a real CGameStateMgr with fake screens and compares the log of their callbacks with the
// exact order expected. The fixture's create callback logs each creation and returns a
// RecordingScreen, whose overrides and destructor append lines to the shared g_calls. Calls()
// hands over the log and empties it, so a test can drop the lines of its setup and then look at
// one step alone. The last two tests do without fake screens and check the state names and the
// manager's own factory.
std::vector<std::string> g_calls;

void Record(const std::string& call) { g_calls.push_back(call); }

class RecordingScreen : public CGameState {
public:
    explicit RecordingScreen(int id) : m_nMadeAs(id) {}
    // Shows when a screen is really gone, as opposed to merely exited. The tag comes from
    // m_nMadeAs, which is still alive in the destructor body.
    ~RecordingScreen() override { Record(Tag() + ".deleted"); }

    // Logs before it refuses, so a refused screen still leaves an Enter line. The base's result
    // plays no part in the answer.
    bool Enter(int id, int p1, int p2, int flags) override
    {
        CStateBase::Enter(id, p1, p2, flags);  // no archive here
        Record(Tag() + ".Enter");
        return m_nMadeAs != kRefusesEnter;
    }
    void Exit() override
    {
        Record(Tag() + ".Exit");
        CStateBase::Exit();
    }
    bool Activated(int previous) override { return Note("Activated", previous); }
    bool Deactivating(int next) override { return Note("Deactivating", next); }
    bool Suspend(int pushed) override { return Note("Suspend", pushed); }
    bool Resume(int popped) override { return Note("Resume", popped); }
    bool OnCommand(int, int id, LPARAM) override
    {
        if (onCommand)
            onCommand(*this, id);
        return true;
    }

    std::string Tag() const { return std::to_string(m_nMadeAs); }
    // Answers true for each callback routed through it, which leaves Enter as the one place where
    // these screens refuse.
    bool Note(const char* what, int value)
    {
        Record(Tag() + "." + what + "(" + std::to_string(value) + ")");
        return true;
    }

    // The create callback lets this id through by name, so a screen is made and the refusal comes
    // from Enter, not from creation.
    static constexpr int kRefusesEnter = 77;
    int m_nMadeAs;
    std::function<void(RecordingScreen&, int)> onCommand;
};

class StateMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is global and outlives the fixture, so lines of an earlier test could still be
        // in it.
        g_calls.clear();
        mgr.SetCreateCallback([](int id, int, int, int) -> CStateBase* {
            // Returns null before logging, so a refused id leaves no "create" line.
            if (id != RecordingScreen::kRefusesEnter && !IsKnownGameState(id))
                return nullptr;
            Record("create " + std::to_string(id));
            return new RecordingScreen(id);
        });
    }
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        calls.swap(g_calls);
        return calls;
    }
    // The cast holds because the fixture's callback makes nothing but RecordingScreens.
    RecordingScreen* Current() const { return static_cast<RecordingScreen*>(mgr.Current()); }

    CGameStateMgr mgr;
};

using List = std::vector<std::string>;

TEST_F(StateMgrTest, ChangeReplacesTheCurrentScreenInOrder)
{
    ASSERT_TRUE(mgr.Change(GS_LOGO));
    EXPECT_EQ(Calls(), (List{"create 1", "1.Enter", "1.Activated(-1)"}));
    EXPECT_EQ(mgr.PreviousId(), -1);
    ASSERT_TRUE(mgr.Change(GS_TITLE));
    // The new screen is created before the old one is told to leave, and the old one is deleted
    // last, after the new one is active.
    EXPECT_EQ(Calls(), (List{"create 3", "1.Deactivating(3)", "1.Exit", "3.Enter", "3.Activated(1)", "1.deleted"}));
    EXPECT_EQ(mgr.PreviousId(), GS_LOGO);
    EXPECT_EQ(mgr.Current()->m_nId, GS_TITLE);
}

TEST_F(StateMgrTest, PushSuspendsAndPopResumes)
{
    mgr.Change(GS_TITLE);
    Calls();
    ASSERT_TRUE(mgr.Push(GS_MENU));
    // Activated gets the previous id, which Push does not set: hence -1 here and not 3.
    EXPECT_EQ(Calls(), (List{"create 6", "3.Suspend(6)", "6.Enter", "6.Activated(-1)"}));
    EXPECT_EQ(mgr.Suspended()->m_nId, GS_TITLE);
    EXPECT_EQ(mgr.PreviousId(), -1) << "Push leaves the previous id alone";
    ASSERT_TRUE(mgr.Pop());
    EXPECT_EQ(Calls(), (List{"6.Deactivating(3)", "6.Exit", "3.Resume(6)", "3.Activated(6)", "6.deleted"}));
    EXPECT_EQ(mgr.Current()->m_nId, GS_TITLE);
    EXPECT_EQ(mgr.Suspended(), nullptr);
}

TEST_F(StateMgrTest, RefusalsLeaveTheScreensAsTheyWere)
{
    mgr.Change(GS_TITLE);
    CStateBase* title = mgr.Current();
    // The create callback returns null for each of these ids.
    for (int id : {-1, 11, 15, 17, 27})
        EXPECT_FALSE(mgr.Change(id)) << id;
    EXPECT_FALSE(mgr.Pop()) << "no dialog open";
    ASSERT_TRUE(mgr.Push(GS_MENU));
    CStateBase* menu = mgr.Current();
    EXPECT_FALSE(mgr.Push(GS_OPTIONS)) << "one dialog level only";
    EXPECT_FALSE(mgr.Push(-1));
    EXPECT_EQ(mgr.Current(), menu);
    EXPECT_EQ(mgr.Suspended(), title);
}

TEST_F(StateMgrTest, ChangeWhileADialogIsOpenKeepsTheSuspendedScreen)
{
    mgr.Change(GS_TITLE);
    CStateBase* title = mgr.Current();
    mgr.Push(GS_MENU);
    ASSERT_TRUE(mgr.Change(GS_OPTIONS));
    EXPECT_EQ(mgr.Current()->m_nId, GS_OPTIONS);
    EXPECT_EQ(mgr.Suspended(), title);
    Calls();
    ASSERT_TRUE(mgr.Pop());
    EXPECT_EQ(mgr.Current(), title);
    // The title is told 7, the id of the dialog that closes now, not 6, the one it was suspended
    // for.
    EXPECT_EQ(Calls(), (List{"7.Deactivating(3)", "7.Exit", "3.Resume(7)", "3.Activated(7)", "7.deleted"}));
}

TEST_F(StateMgrTest, RefusedEnterLeavesNoHalfEnteredScreen)
{
    mgr.Change(GS_TITLE);
    CStateBase* title = mgr.Current();
    EXPECT_FALSE(mgr.Push(RecordingScreen::kRefusesEnter));
    EXPECT_EQ(mgr.Current(), title) << "the screen below is current again";
    EXPECT_EQ(mgr.Suspended(), nullptr);
    EXPECT_FALSE(mgr.Change(RecordingScreen::kRefusesEnter));
    // Change exits the old screen before the new one enters, so after this refusal there is none
    // to go back to; Push had only suspended it.
    EXPECT_EQ(mgr.Current(), nullptr);
    EXPECT_EQ(mgr.DepartedCount(), 0u) << "both screens are gone";
}

TEST_F(StateMgrTest, TermExitsTheCurrentThenTheSuspendedScreen)
{
    mgr.Change(GS_TITLE);
    mgr.Push(GS_MENU);
    Calls();
    mgr.Term();
    // Term sends no Deactivating or Resume, and deletes each screen right after its Exit.
    EXPECT_EQ(Calls(), (List{"6.Exit", "6.deleted", "3.Exit", "3.deleted"}));
    EXPECT_EQ(mgr.Current(), nullptr);
    EXPECT_EQ(mgr.Suspended(), nullptr);
}

TEST_F(StateMgrTest, AScreenThatChangesAwayFromItsOwnHandlerLivesUntilTheHandlerReturns)
{
    mgr.Change(GS_TITLE);
    int idSeenAfterChange = 0;
    Current()->onCommand = [&](RecordingScreen& self, int) {
        // A failed ASSERT leaves only the lambda; idSeenAfterChange then stays 0 and the check
        // further down fails too.
        ASSERT_TRUE(mgr.Change(GS_SCORES));
        // The screen has exited but is not deleted: its own code may go on.
        idSeenAfterChange = self.m_nMadeAs;
        Record("handler done");
    };
    Calls();
    {
        // While this guard lives, departed screens are kept; the closing brace ends it and they
        // are deleted.
        CStateMgr::ScreenCall call(mgr);
        mgr.Current()->OnCommand(0, 1, 0);
        EXPECT_EQ(mgr.DepartedCount(), 1u);
    }
    EXPECT_EQ(mgr.DepartedCount(), 0u);
    EXPECT_EQ(idSeenAfterChange, GS_TITLE);
    EXPECT_EQ(Calls(), (List{"create 9", "3.Deactivating(9)", "3.Exit", "9.Enter", "9.Activated(3)", "handler done",
                              "3.deleted"}));
}

TEST_F(StateMgrTest, ADialogThatPopsItselfCanStillPostItsResult)
{
    mgr.Change(GS_TITLE);
    mgr.Push(GS_LEVEL);
    Current()->onCommand = [&](RecordingScreen& self, int) {
        ASSERT_TRUE(mgr.Pop());
        // Reads a member of the popped dialog, which works only while its deletion is put off.
        Record("result posted by " + self.Tag());
    };
    Calls();
    {
        CStateMgr::ScreenCall call(mgr);
        mgr.Current()->OnCommand(0, 1, 0);
    }
    const List calls = Calls();
    // Guards the index size() - 2 and back() below.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "result posted by 20");
    EXPECT_EQ(calls.back(), "20.deleted");
}

TEST(GameStateNames, EveryIdHasItsNameAndOthersAreUnknown)
{
    const std::vector<std::pair<int, const char*>> names = {
        {1, "LOGO"},       {2, "LOGO2"},   {3, "TITLE"},      {4, "PLAY"},      {5, "MESSAGEBOX"},
        {6, "MENU"},       {7, "OPTIONS"}, {8, "SCORENAME"},  {9, "SCORES"},    {10, "EMAILCAPTURE"},
        {12, "NETCHECK"},  {13, "NONET"},  {16, "SELECT"},    {18, "LOADING"},  {19, "NOCOMM"},
        {20, "LEVEL"},     {21, "GAMEPLAY"}, {22, "CITY"},    {23, "DOWNLOAD"}, {24, "LOAD"},
        {25, "PICTURE"},   {26, "CREATE"}, {11, "Unknown"},   {15, "Unknown"},  {-1, "Unknown"},
    };
    for (const auto& [id, name] : names)
        EXPECT_STREQ(GameStateName(id), name) << id;
}

TEST(GameStateFactory, MakesAScreenOfEveryKnownIdAndNoneForOthers)
{
    CGameStateMgr mgr;
    for (int id = -1; id <= 27; ++id) {
        // CreateState gives a raw pointer that the caller owns.
        std::unique_ptr<CStateBase> state(mgr.CreateState(id));
        EXPECT_EQ(state != nullptr, IsKnownGameState(id)) << id;
    }
    ASSERT_TRUE(mgr.Change(GS_LOADING));
    ASSERT_NE(mgr.CurrentScreen(), nullptr);
    EXPECT_STREQ(mgr.CurrentScreen()->GetName(), "LOADING");
    mgr.Term();
}

}  // namespace
