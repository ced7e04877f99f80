// The dialog base: pushed over a screen, it holds the game clock, darkens and fades, answers
// keys with its button commands, and closes by popping itself before it posts its result.
#include <gtest/gtest.h>

#include "app/Commands.h"
#include "app/GameApp.h"
#include "support/dialog_world.h"

namespace {

// White within what a blend at level 0 keeps (the lowest green bit may go).
bool NearlyWhite(std::uint16_t p) { return (p | 0x0020) == 0xFFFF; }

using DialogScreenTest = testing_support::DialogWorld;
using testing_support::kBelowColour;
using testing_support::kBoxColour;

TEST_F(DialogScreenTest, HoldsTheGameClockAndPostsItsResultAfterPopping)
{
    // 4711 is the box id; it travels as the LPARAM of the button command and again of the closing
    // result.
    ShowOkMessageBoxText("Hello", true, 4711);
    CDialogScreen* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(states.Suspended(), nullptr);
    EXPECT_EQ(states.Suspended()->m_nId, GS_TITLE);
    EXPECT_EQ(dialog->m_nSavedGameClock, 1000u);

    // These 12345 ticks must not count for the game: closing puts the clock back to the saved
    // 1000.
    g_nGameClock += 12345;  // frames run while the dialog is open
    EXPECT_TRUE(dialog->Frame());
    // The key only posts the button's command. The dialog stays open until Deliver hands that
    // command over.
    EXPECT_TRUE(dialog->OnKeyDown(VK_RETURN, 0));
    const auto pressed = Posted();
    ASSERT_EQ(pressed, (std::vector<std::pair<int, LPARAM>>{{CMD_OK, 4711}}));
    const auto result = Deliver(pressed);
    // The request's box id is 0 again by the end, so a result built from the request too late
    // would carry 0 instead of 4711.
    EXPECT_EQ(result, (std::vector<std::pair<int, LPARAM>>{{CMD_MESSAGEBOXCLOSED, 4711}}));  // not box id 0
    EXPECT_EQ(g_nLastDialogCommand, CMD_OK);
    EXPECT_EQ(g_nGameClock, 1000u);
    EXPECT_EQ(states.Current()->m_nId, GS_TITLE);
    EXPECT_EQ(states.Suspended(), nullptr);
    EXPECT_EQ(g_MessageBoxRequest.nBoxId, 0);  // the request is back to its defaults
    EXPECT_EQ(g_pCurrentDialogPainter, nullptr);
}

// Enter presses the first button and Escape the last, which in a box with one button is the same
// one. Y and N act only where there are Yes and No commands, so an OK box ignores them.
TEST_F(DialogScreenTest, KeysPostTheRowsCommandsWithTheBoxId)
{
    struct Case {
        int command0, command1;
        WPARAM key;
        // 0 is free to mean nothing because it is no button's command; command1 uses it in the
        // same way for a missing second button.
        int posted;  // 0: nothing
    };
    const Case cases[] = {
        {CMD_OK, 0, VK_RETURN, CMD_OK}, {CMD_OK, 0, VK_SPACE, CMD_OK}, {CMD_OK, 0, VK_ESCAPE, CMD_OK},
        {CMD_OK, 0, 'Y', 0},            {CMD_OK, 0, 'N', 0},           {CMD_YES, CMD_NO, VK_RETURN, CMD_YES},
        {CMD_YES, CMD_NO, 'Y', CMD_YES}, {CMD_YES, CMD_NO, VK_ESCAPE, CMD_NO}, {CMD_YES, CMD_NO, 'N', CMD_NO},
        {CMD_YES, CMD_NO, 'Q', 0},
    };
    for (const Case& c : cases) {
        ShowMessageBox(99, "GAME_MESSAGEBOXHEADERS_DEFAULT", "Sure?", c.command0, c.command1, 0, 0, true, 16, true);
        ASSERT_NE(Dialog(), nullptr);
        EXPECT_TRUE(Dialog()->OnKeyDown(c.key, 0));
        const auto posted = Posted();
        if (c.posted)
            EXPECT_EQ(posted, (std::vector<std::pair<int, LPARAM>>{{c.posted, 99}})) << "key " << c.key;
        else
            EXPECT_TRUE(posted.empty()) << "key " << c.key;
        // The key press has only posted a command, which Posted took away, so the box is still
        // open. Cancel closes it whatever its buttons are, and the next case starts from the bare
        // title screen.
        Deliver({{CMD_CANCEL, 99}});
        ASSERT_EQ(states.Suspended(), nullptr);
    }
}

TEST_F(DialogScreenTest, OtherCommandsAreRefused)
{
    ShowOkMessageBoxText("Hello", true, 5);
    ASSERT_NE(Dialog(), nullptr);
    // The box id matches, so the refusal can only come from the command number, and the box has to
    // stay open.
    EXPECT_FALSE(Dialog()->OnCommand(0, 40001, 5));
    EXPECT_FALSE(Dialog()->OnCommand(0, 0, 5));
    EXPECT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(DialogScreenTest, BoxFadesInOverTheDarkenedScreenAndOutAgain)
{
    ShowOkMessageBoxText("Hello", true, 1);
    ASSERT_NE(Dialog(), nullptr);
    const RECT box = Dialog()->m_rcBox;
    // The box is 400 by 200, centred on an 800 by 600 screen: (800 - 400) / 2 = 200 and (600 -
    // 200) / 2 = 200.
    EXPECT_EQ(box.left, 200);
    EXPECT_EQ(box.top, 200);
    EXPECT_EQ(box.right, 600);
    EXPECT_EQ(box.bottom, 400);
    // This point lies five pixels inside the box's corner, while (50, 50) below lies well outside
    // it.
    EXPECT_EQ(Presented(205, 205), kBoxColour);
    const std::uint16_t outside = Presented(50, 50);
    EXPECT_NE(outside, kBelowColour);  // darkened to the fade's level 96 ...
    // Red has five bits with a maximum of 31, so more than 16 means over half the brightness is
    // left.
    EXPECT_GT(outside >> 11, 16);      // ... which keeps most of the brightness
    Deliver({{CMD_OK, 1}});
    // Closing fades out, and both points, inside and outside the old box, must show the white
    // screen beneath again.
    EXPECT_TRUE(NearlyWhite(Presented(50, 50))) << Presented(50, 50);
    EXPECT_TRUE(NearlyWhite(Presented(205, 205))) << Presented(205, 205);
}

TEST_F(DialogScreenTest, FramesShowTheHoveredButtonAndARedrawShowsTheBoxAgain)
{
    ShowOkMessageBoxText("Hello", true, 1);
    CDialogScreen* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    // The button sits in the middle of the box, (200 + 600) / 2 = 400, with its centre 36 above
    // the bottom edge at 400.
    const int x = 400, y = 400 - 36;  // the one button's centre
    // Each button state has a blue shade of its own: 0x0011 at rest, 0x0014 hovered, 0x0012
    // pressed. A Frame runs after each mouse event before the pixel is read.
    EXPECT_EQ(Presented(x, y), 0x0011);
    dialog->OnMouseMove(0, x, y);
    dialog->Frame();
    EXPECT_EQ(Presented(x, y), 0x0014);
    dialog->OnLButtonDown(0, x, y);
    dialog->Frame();
    EXPECT_EQ(Presented(x, y), 0x0012);

    // The screen is wiped to black and presented, so the box colour below can only come from
    // Redraw.
    root.m_pDisplayPages->BackPage()->Surface()->Fill(0);
    root.m_pDisplayPages->Present();
    ASSERT_TRUE(dialog->Redraw(false));
    EXPECT_EQ(Presented(205, 205), kBoxColour);
}

TEST_F(DialogScreenTest, WithoutFadingTheThirdPageIsDimmedToAQuarter)
{
    // The flag has to be set before the box opens, since opening is what darkens the screen.
    g_MessageBoxRequest.bFade = false;
    ShowOkMessageBoxText("Hello", true, 1);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Presented(205, 205), kBoxColour);
    // A quarter of full red, 31, is about 7; the limit of 10 leaves room for rounding and still
    // rules out the lighter darkening of the fade.
    EXPECT_LT(Presented(50, 50) >> 11, 10);
}

TEST_F(DialogScreenTest, ACrossFadeKeepsThePictureAndSkipsTheFadeOut)
{
    ShowOkMessageBoxText("Hello", true, 1);
    ASSERT_NE(Dialog(), nullptr);
    // This copies the picture with the box into work surface 1 and arms the flag. Closing then
    // leaves the screen alone, and the next box to open starts from that picture and clears the
    // flag.
    Dialog()->KeepPictureForCrossFade();
    EXPECT_TRUE(g_bDialogCrossFadeArmed);
    EXPECT_EQ(testing_support::PixelAt(g_pDialogWorkSurface[1], 205, 205), kBoxColour);
    Deliver({{CMD_OK, 1}});
    EXPECT_TRUE(g_bDialogCrossFadeArmed);              // no fade-out ran
    EXPECT_EQ(Presented(205, 205), kBoxColour);        // the old picture stays on screen
    ShowOkMessageBoxText("Next", true, 2);
    EXPECT_FALSE(g_bDialogCrossFadeArmed);             // the next fade-in used it
    EXPECT_EQ(Presented(205, 205), kBoxColour);
}

}  // namespace
