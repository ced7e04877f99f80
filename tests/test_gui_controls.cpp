/*
 * Drives buttons, check boxes and sliders through the control list and checks their state and the
 * commands they post. Mouse events are direct calls on the list, not window messages; the commands
 * travel back through the real message queue of a test window, from which Commands collects them.
 * Flashing runs on a fake clock that moves only when a test advances it, and the list's Update
 * lets the controls notice the change. The slider arithmetic is tested without the list or the
 * queue.
 */
#include <gtest/gtest.h>

#include "gui/GuiMgr.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"

#include <memory>
#include <vector>

namespace {

LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is fixed before any control exists, so the times the controls take start from
        // a known value.
        platform::UseFakeClock(10000);
        WNDCLASS windowClass{0, TestWindowProc, GetModuleHandle(nullptr), nullptr, "GuiTest"};
        RegisterClass(&windowClass);
        window = CreateWindowEx(0, "GuiTest", "gui", 0, 0, 0, 800, 600, nullptr, GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(list.Init(window, nullptr));
    }
    // The controls go before the window they post to, and the window before its class, since a
    // class with live windows cannot be unregistered. Input state and clock are shared by the
    // whole process, so they are put back for later tests.
    void TearDown() override
    {
        list.Clear();
        DestroyWindow(window);
        UnregisterClass("GuiTest", GetModuleHandle(nullptr));
        platform::ResetInputState();
        platform::UseRealClock();
    }

    // Every command posted since the last call, in order.
    std::vector<WPARAM> Commands()
    {
        // Matching messages are removed as they are read, so a second call returns just what was
        // posted in between.
        std::vector<WPARAM> commands;
        MSG msg{};
        while (PeekMessage(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            commands.push_back(msg.wParam);
        return commands;
    }

    // The list takes ownership through the true argument, which is why the tests never delete the
    // button. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    CGuiButton* AddButton(int id, int left, int top, int right, int bottom, int command, std::uint32_t flags = 0)
    {
        auto* button = new CGuiButton;
        button->Create(id, left, top, right, bottom, command, 0, flags);
        EXPECT_TRUE(list.Add(button, true));
        return button;
    }

    void Click(int x, int y)
    {
        list.OnLButtonDown(0, x, y);
        list.OnLButtonUp(0, x, y);
    }

    HWND window = nullptr;
    CGuiMgr list;
};

TEST_F(GuiTest, MouseRouting)
{
    CGuiButton* first = AddButton(1, 100, 100, 199, 149, 500);
    // The two share columns 150 to 199, where the button added first wins.
    AddButton(2, 150, 100, 249, 149, 501);  // overlaps the first
    CGuiButton* disabled = AddButton(3, 300, 100, 399, 149, 502, GUI_DISABLED);

    // A command needs the press and the release on the same control. A press on a disabled control
    // is reported as handled but has no further effect, so it does not fall through to something
    // else.
    struct Case {
        const char* what;
        int downX, downY, upX, upY;
        bool downHandled;
        std::vector<WPARAM> posted;
    } cases[] = {
        {"a click on the first", 120, 120, 120, 120, true, {500}},
        {"edges belong to the control", 100, 100, 199, 149, true, {500}},
        {"the overlap goes to the control added first", 160, 120, 160, 120, true, {500}},
        {"the second beyond the overlap", 240, 120, 240, 120, true, {501}},
        {"pressed, moved off and released elsewhere", 120, 120, 500, 500, true, {}},
        {"released on another control", 120, 120, 240, 120, true, {}},
        {"a disabled control swallows the press", 350, 120, 350, 120, true, {}},
        {"nothing under the mouse", 10, 10, 10, 10, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.OnLButtonDown(0, c.downX, c.downY), c.downHandled) << c.what;
        list.OnLButtonUp(0, c.upX, c.upY);
        EXPECT_EQ(Commands(), c.posted) << c.what;
        EXPECT_FALSE(first->m_bPressed) << c.what;
    }
    EXPECT_FALSE(disabled->HasFlag(GUI_FOCUSED));
}

TEST_F(GuiTest, ListHoldsSixtyFourControls)
{
    for (int i = 0; i < CGuiMgr::kMaxControls; ++i)
        AddButton(i, i, 0, i, 0, 0);
    // This one lives on the stack, so it is offered without ownership; the full list refuses it.
    CGuiButton extra;
    EXPECT_FALSE(list.Add(&extra, false));
    int walked = 0;
    // GetNext takes no argument: the list itself remembers the position, so two walks cannot be
    // interleaved.
    for (CGuiControl* c = list.GetFirst(); c; c = list.GetNext())
        ++walked;
    EXPECT_EQ(walked, CGuiMgr::kMaxControls);
    EXPECT_EQ(list.FindById(63)->m_nLeft, 63);
    EXPECT_EQ(list.FindById(64), nullptr);
    EXPECT_FALSE(list.EnableControl(99));
}

TEST_F(GuiTest, FocusLetsGoAFewUpdatesAfterTheButtonIsUp)
{
    AddButton(1, 0, 0, 99, 99, 500);
    list.OnLButtonDown(0, 10, 10);  // the physical button never went down here
    ASSERT_NE(list.GetFocused(), nullptr);
    // Three updates leave the focus alone and the fourth, finding the physical button up, drops
    // it.
    for (int i = 0; i < 3; ++i)
        list.Update();
    EXPECT_NE(list.GetFocused(), nullptr);
    list.Update();
    EXPECT_EQ(list.GetFocused(), nullptr);
}

TEST_F(GuiTest, HoverFollowsTheMouse)
{
    CGuiButton* button = AddButton(1, 0, 0, 99, 99, 500, GUI_HOVER_ENABLED);
    EXPECT_TRUE(list.OnMouseMove(0, 50, 50));
    EXPECT_EQ(list.GetHovered(), button);
    EXPECT_EQ(button->CurrentFrame(), GUI_FRAME_LIT);
    // Column 150 lies outside 0 to 99, so the hover ends, the frame goes back to normal and the
    // move is reported as not handled.
    EXPECT_FALSE(list.OnMouseMove(0, 150, 50));
    EXPECT_EQ(list.GetHovered(), nullptr);
    EXPECT_EQ(button->CurrentFrame(), GUI_FRAME_NORMAL);
    list.DisableControl(1);
    EXPECT_EQ(button->CurrentFrame(), GUI_FRAME_DISABLED);
}

TEST_F(GuiTest, CheckBoxes)
{
    auto* box = new CGuiCheckBox;
    // The two commands stand for unchecking and checking, in that order: the first click posts 601
    // and the second 600.
    box->Create(1, 0, 0, 19, 19, 600, 601, 0, 0);
    list.Add(box, true);
    auto* sticky = new CGuiCheckBox;
    sticky->Create(2, 100, 0, 119, 19, 700, 701, 0, GUI_NO_UNCHECK);
    list.Add(sticky, true);

    Click(5, 5);
    EXPECT_EQ(box->m_nChecked, 1);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{601});
    Click(5, 5);
    EXPECT_EQ(box->m_nChecked, 0);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{600});

    Click(105, 5);
    // The second click changes nothing, so it posts nothing either; one 701 is all that arrives.
    Click(105, 5);
    EXPECT_EQ(sticky->m_nChecked, 1) << "a click cannot uncheck it";
    EXPECT_EQ(Commands(), std::vector<WPARAM>{701});

    // The box flips as soon as it is pressed, but the command waits for the release. Letting go
    // outside undoes the flip.
    list.OnLButtonDown(0, 5, 5);
    EXPECT_EQ(box->m_nChecked, 1) << "shows checked while pressed";
    list.OnLButtonUp(0, 300, 300);
    EXPECT_EQ(box->m_nChecked, 0) << "a cancelled press restores the state";
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(box->SetCheck(2));
}

TEST_F(GuiTest, SliderArithmetic)
{
    CGuiSlider slider;
    ASSERT_TRUE(slider.Create(1, 90, 190, 310, 210, -1, -1, -1, 100, 200, 300, 200, 0, 100, 0, 10, 10, nullptr, 0, 0));
    slider.SetValue(100);
    // The numbers fit a track that counts both ends: 201 positions share 101 values, so value 100
    // begins at 100 * 201 / 101 = 199 rounded down, which is column 299.
    EXPECT_EQ(slider.m_nThumbX, 299);
    slider.SetThumbPos(300, 0);
    EXPECT_EQ(slider.m_nValue, 100);
    slider.SetThumbPos(199, 0);
    // Back the other way, offset 99 gives 99 * 101 / 201 = 49 rounded down.
    EXPECT_EQ(slider.m_nValue, 49);
    slider.SetValue(-5);
    EXPECT_EQ(slider.m_nThumbX, 100);

    CGuiSlider reversed;
    ASSERT_TRUE(reversed.Create(1, 90, 190, 310, 210, -1, -1, -1, 300, 200, 100, 200, 0, 100, 0, 10, 10, nullptr, 0, 0));
    reversed.SetValue(0);
    EXPECT_EQ(reversed.m_nThumbX, 300);
    reversed.SetValue(100);
    // With the ends swapped the offset is taken off the start: 300 - 199 = 101.
    EXPECT_EQ(reversed.m_nThumbX, 101);
    reversed.SetThumbPos(100, 0);
    EXPECT_EQ(reversed.m_nValue, 100);

    CGuiSlider vertical;
    ASSERT_TRUE(vertical.Create(1, 0, 0, 20, 120, -1, -1, -1, 10, 10, 10, 109, 0, 9, 0, 4, 4, nullptr, 0, 0));
    vertical.SetThumbPos(999, 60);
    EXPECT_EQ(vertical.m_nThumbX, 10) << "a vertical track moves only y";
    // The track has 100 positions for 10 values, so offset 50 gives 5.
    EXPECT_EQ(vertical.m_nValue, 5);

    CGuiSlider bad;
    // Create refuses a track of no length, a range whose ends are equal, and a thumb of no width,
    // in that order; the first two would leave nothing to divide by.
    EXPECT_FALSE(bad.Create(1, 0, 0, 9, 9, -1, -1, -1, 5, 5, 5, 5, 0, 10, 0, 2, 2, nullptr, 0, 0));
    EXPECT_FALSE(bad.Create(1, 0, 0, 9, 9, -1, -1, -1, 0, 5, 9, 5, 10, 10, 0, 2, 2, nullptr, 0, 0));
    EXPECT_FALSE(bad.Create(1, 0, 0, 9, 9, -1, -1, -1, 0, 5, 9, 5, 0, 10, 0, 0, 2, nullptr, 0, 0));
}

TEST_F(GuiTest, SliderDragPostsItsCommands)
{
    auto* slider = new CGuiSlider;
    ASSERT_TRUE(slider->Create(1, 90, 190, 310, 210, 800, 801, 802, 100, 200, 300, 200, 0, 100, 0, 10, 10, nullptr, 0, 0));
    list.Add(slider, true);
    // A press beside the thumb jumps it there without a move command.
    list.OnLButtonDown(0, 200, 200);
    EXPECT_EQ(slider->m_nThumbX, 200);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{800});
    // The three commands belong to press, move and release. Only a change along the track posts
    // the middle one, so the later move that alters just y adds nothing.
    list.OnMouseMove(0, 250, 205);
    EXPECT_EQ(slider->m_nThumbX, 250);
    list.OnMouseMove(0, 250, 195);  // no horizontal move: no command
    list.OnLButtonUp(0, 250, 195);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{801, 802}));
    EXPECT_EQ(slider->m_nDragging, 0);
}

TEST_F(GuiTest, FlashToggleStopsWhenPressed)
{
    CGuiButton* button = AddButton(1, 0, 0, 99, 99, 500);
    // The second number is the toggle interval in milliseconds. Three steps of 100 with an Update
    // after each add up to the first toggle.
    button->StartFlash(999999, 300);
    EXPECT_EQ(button->CurrentFrame(), GUI_FRAME_NORMAL);
    platform::AdvanceFakeClock(100);
    list.Update();
    platform::AdvanceFakeClock(100);
    list.Update();
    platform::AdvanceFakeClock(100);
    list.Update();
    EXPECT_EQ(button->CurrentFrame(), GUI_FRAME_LIT) << "lit after 300 ms";
    list.OnLButtonDown(0, 10, 10);
    EXPECT_EQ(button->CurrentFrame(), GUI_FRAME_PRESSED);
    EXPECT_FALSE(button->IsFlashing());
}

}  // namespace
