// A message box in the running program: the game's own box and button pictures, keys routed
// by the application, and the result handled by the application's command handler.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameApp.h"
#include "app/Program.h"
#include "screens/DialogScreen.h"
#include "screens/MessageBox.h"
#include "support/program_harness.h"

namespace {

// The program has run a few frames before a test opens its box. On failure the last frame is saved
// while the harness is still alive.
class MessageBoxInProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.Start());
        ASSERT_GT(harness.RunFrames(5), 0);
    }
    void TearDown() override
    {
        if (HasFailure())
            harness.SaveFramePng("message_box_in_program.png");
    }

    // Gives null when the current screen is not a dialog, so the same call tells whether a box is
    // open and whether it has closed.
    CDialogScreen* Box() { return dynamic_cast<CDialogScreen*>(harness.Program().states.Current()); }

    ProgramHarness harness;
};

// Asks the same question twice in one run. No must close the box and leave the program going,
// which is what makes the second question possible; Yes must end it.
TEST_F(MessageBoxInProgram, QuitQuestionAnsweredWithYesEndsTheProgram)
{
    ShowMessageBoxFromResource(42046, "GAME_MESSAGEBOXHEADERS_QUITCONFIRMATION", 41041, CMD_YES, CMD_NO, 0, 0, true, 16,
                               false);
    CDialogScreen* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_GT(box->m_nBoxWidth, 0) << "the box picture is loaded on demand";
    EXPECT_EQ(box->m_Controls.GetCount(), 2);
    harness.RunFrames(3);
    // The picture is written only when the environment variable names a file.
    if (const char* dump = std::getenv("BRAKKEL_DUMP_MESSAGE_BOX"))
        harness.SaveFramePng(dump);

    // The letter key answers No without a click. Three frames give the key and its command time to
    // pass through the program before the checks.
    harness.Press('N');
    harness.RunFrames(3);
    EXPECT_FALSE(harness.Ended());
    EXPECT_EQ(g_nLastDialogCommand, CMD_NO);
    EXPECT_EQ(Box(), nullptr);

    ShowMessageBoxFromResource(42046, "GAME_MESSAGEBOXHEADERS_QUITCONFIRMATION", 41041, CMD_YES, CMD_NO, 0, 0, true, 16,
                               false);
    ASSERT_NE(Box(), nullptr);
    // Return answers the question with Yes, and the program's own command handler then ends the
    // run.
    harness.Press(VK_RETURN);
    EXPECT_TRUE(harness.RunUntilEnd());
    EXPECT_EQ(g_nLastDialogCommand, CMD_YES);
}

}  // namespace
