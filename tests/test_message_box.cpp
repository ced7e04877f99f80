// Message boxes: the request ShowMessageBox fills, the button row of one to four buttons, and
// the pressed button coming back as CMD_MESSAGEBOXCLOSED with the box id.
#include <gtest/gtest.h>

#include <string>

#include "app/Commands.h"
#include "app/GameApp.h"
#include "support/dialog_world.h"

namespace {

using MessageBoxTest = testing_support::DialogWorld;

// GetNext takes no position, so the list keeps its own cursor. Copying the pointers into a vector
// lets the tests index the buttons without disturbing a walk; the controls still belong to the
// dialog.
std::vector<CGuiControl*> Buttons(CDialogScreen& dialog)
{
    std::vector<CGuiControl*> buttons;
    for (CGuiControl* c = dialog.m_Controls.GetFirst(); c; c = dialog.m_Controls.GetNext())
        buttons.push_back(c);
    return buttons;
}

// Opens a new box for every button of every row, since a press closes the box. A full round is
// checked: layout, click, posted command, then the closing message.
TEST_F(MessageBoxTest, OneToFourButtonsEachReturnThePressedOne)
{
    struct Case {
        int commands[4];
        // The length also says how many buttons the box must have.
        std::vector<int> centres;  // x of each button
    };
    // Box 400 wide at x 200; buttons 100 wide.
    const Case cases[] = {
        {{CMD_OK, 0, 0, 0}, {400}},
        {{CMD_YES, CMD_NO, 0, 0}, {335, 465}},
        {{CMD_YES, CMD_NO, CMD_CANCEL, 0}, {290, 400, 510}},
        {{CMD_OK, CMD_CANCEL, CMD_YES, CMD_NO}, {216, 338, 462, 584}},
    };
    for (const Case& c : cases) {
        for (std::size_t pressed = 0; pressed < c.centres.size(); ++pressed) {
            ShowMessageBox(42064, "GAME_MESSAGEBOXHEADERS_DEFAULT", "Pick one", c.commands[0], c.commands[1],
                           c.commands[2], c.commands[3], true, 16, true);
            CDialogScreen* dialog = Dialog();
            ASSERT_NE(dialog, nullptr);
            const auto buttons = Buttons(*dialog);
            ASSERT_EQ(buttons.size(), c.centres.size());
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                // Centres become left edges by taking off half the width: with two buttons, 335 -
                // 50 = 285 and 465 - 50 = 415.
                EXPECT_EQ(buttons[i]->m_nLeft, c.centres[i] - 50) << "button " << i;
                EXPECT_EQ(buttons[i]->m_nTop, 200 + 200 - 36 - 15);
            }
            // 349 is exactly the buttons' top edge, so the click also proves that the first pixel
            // row belongs to the button.
            const int x = c.centres[pressed], y = 349;
            {
                // The inner block ends the ScreenCall before the posted commands are read.
                CStateMgr::ScreenCall call(states);
                dialog->OnLButtonDown(0, x, y);
                dialog->OnLButtonUp(0, x, y);
            }
            const auto click = Posted();
            ASSERT_EQ(click.size(), 1u);
            EXPECT_EQ(click[0].first, c.commands[pressed]);
            // Delivering the click closes the box. The closing message carries the box id, so the
            // pressed command has to be read from g_nLastDialogCommand. No screen may stay
            // suspended, or the next round would not start from the same state.
            EXPECT_EQ(Deliver(click), (std::vector<std::pair<int, LPARAM>>{{CMD_MESSAGEBOXCLOSED, 42064}}));
            EXPECT_EQ(g_nLastDialogCommand, c.commands[pressed]);
            ASSERT_EQ(states.Suspended(), nullptr);
        }
    }
}

// The three boxes' texts come from a plain string, a header name and a string resource. Each box
// is closed with Deliver before the next, because a request made while one is open is dropped.
TEST_F(MessageBoxTest, RequestTakesTheTextsUpperCasedAndTheButtonsByRow)
{
    const std::string longText(300, 'a');
    ShowMessageBox(7, "Saved", longText.c_str(), CMD_YES, 12345, 0, 0, false, 20, false);
    ASSERT_NE(Dialog(), nullptr);
    const MessageBoxRequest& request = g_MessageBoxRequest;
    EXPECT_STREQ(request.szHeader, "SAVED");
    EXPECT_EQ(std::string(request.szText), std::string(300, 'A'));  // not cut at 255
    EXPECT_EQ(request.nButtonKind[0], FindDialogButtonRow(CMD_YES));
    EXPECT_EQ(request.nButtonKind[1], 0);  // not in the table: no button
    EXPECT_EQ(request.nTextSize, 20);
    EXPECT_FALSE(request.bDim);
    EXPECT_EQ(Buttons(*Dialog()).size(), 1u);
    Deliver({{CMD_YES, 7}});

    ShowMessageBox(8, "GAME_MESSAGEBOXHEADERS_Pictures", "x", CMD_OK, 0, 0, 0, true, 16, true);
    // Unlike "Saved" above, this GAME_MESSAGEBOXHEADERS_ name keeps its letter case.
    EXPECT_STREQ(g_MessageBoxRequest.szHeader, "GAME_MESSAGEBOXHEADERS_Pictures");
    Deliver({{CMD_OK, 8}});

    ShowMessageBoxFromResource(9, "GAME_MESSAGEBOXHEADERS_QUITCONFIRMATION", 41041, CMD_YES, CMD_NO, 0, 0, true, 16, false);
    EXPECT_STREQ(g_MessageBoxRequest.szText, "EXIT TO DESKTOP, ARE YOU SURE?");
    Deliver({{CMD_NO, 9}});
    ShowYesNoMessageBox(55555, true, 10);  // a missing string leaves the text empty
    EXPECT_STREQ(g_MessageBoxRequest.szText, "");
    EXPECT_EQ(Buttons(*Dialog()).size(), 2u);
}

// The request is one global, so a second call must be turned away before it writes there.
// Otherwise the open box would report the wrong id when it closes.
TEST_F(MessageBoxTest, ASecondBoxWhileOneIsOpenIsDropped)
{
    ShowOkMessageBox(3, true, 1);
    CDialogScreen* first = Dialog();
    ASSERT_NE(first, nullptr);
    ShowOkMessageBox(4, true, 2);
    EXPECT_EQ(Dialog(), first);
    EXPECT_EQ(g_MessageBoxRequest.nBoxId, 1);
    EXPECT_STREQ(g_MessageBoxRequest.szText, "ERROR - UNABLE TO LOAD THE SAVED GAME.");
    // A zero string id and a null text are tried as well, and the first box's request still
    // stands.
    ShowOkMessageBox(0, true, 3);
    ShowOkMessageBoxText(nullptr, true, 3);
    EXPECT_EQ(g_MessageBoxRequest.nBoxId, 1);
}

// Without the picture set there are no buttons to click, so the keyboard is the way left to close
// the box.
TEST_F(MessageBoxTest, WithoutABoxPictureTheBoxStillOpensAndKeysCloseIt)
{
    root.m_pImageSetMgr->RemoveSet("GAME_MESSAGEBOXES");
    ShowYesNoMessageBox(41042, true, 42058);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Buttons(*Dialog()).empty());
    // Escape posts CMD_OK here, although the box asks a yes or no question, with the box id as its
    // parameter.
    Dialog()->OnKeyDown(VK_ESCAPE, 0);
    const auto key = Posted();
    EXPECT_EQ(key, (std::vector<std::pair<int, LPARAM>>{{CMD_OK, 42058}}));
    EXPECT_EQ(Deliver(key), (std::vector<std::pair<int, LPARAM>>{{CMD_MESSAGEBOXCLOSED, 42058}}));
}

// Rows count from 1, which leaves 0 free to mean "no such button" in both directions. The two 4s
// differ: the first is a command missing from the table, the second is a row, which holds CMD_NO.
TEST(DialogButtonTable, RowsAndCommands)
{
    EXPECT_EQ(FindDialogButtonRow(CMD_OK), 1);
    EXPECT_EQ(FindDialogButtonRow(CMD_SUBMIT), 6);
    EXPECT_EQ(FindDialogButtonRow(4), 0);
    EXPECT_EQ(GetDialogButtonCommand(4), CMD_NO);
    EXPECT_EQ(GetDialogButtonCommand(7), 0);
    EXPECT_EQ(GetDialogButtonCommand(-1), 0);
}

}  // namespace
