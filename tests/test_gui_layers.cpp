// The drawing layers of the controls: which face each state shows, where it goes (effects
// list, dialog painter, sprite) and what a click posts.
#include <gtest/gtest.h>

#include <vector>

#include "gui/DialogPainter.h"
#include "gui/GuiImageControls.h"
#include "gui/GuiMgr.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "sprites/Sprite.h"
#include "support/gui_world.h"
#include "support/surface_fixture.h"

using testing_support::GuiWorld;
using testing_support::PixelAt;

namespace {

// Fill values for faces 1 to 4 in that order. They all differ, so one pixel read back from the
// dialog surface tells which face was painted there.
constexpr std::uint16_t kNormal = 0x0011, kPressed = 0x0022, kDisabled = 0x0033, kLit = 0x0044;

// Handles no message itself. Posted WM_COMMAND messages are taken from the queue by Commands() and
// are not dispatched to this procedure.
LRESULT LayersWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Gives the tests a real window for posted commands, a control list bound to it and a four-face
// image set. A test feeds mouse events to the list, calls Draw, then reads the result from the
// effects queue, the painter's surface or a sprite.
class GuiLayers : public ::testing::Test {
protected:
    // The window has to exist before list.Init, which takes its handle. The faces are 40 x 20
    // pixels, and the positions expected in the tests follow from that size.
    void SetUp() override
    {
        WNDCLASS windowClass{0, LayersWindowProc, GetModuleHandle(nullptr), nullptr, "GuiLayers"};
        RegisterClass(&windowClass);
        window = CreateWindowEx(0, "GuiLayers", "gui", 0, 0, 0, 800, 600, nullptr, GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(list.Init(window, nullptr));
        faces = world.MakeFaces("GAME_BUTTONS_OK", 40, 20, {kNormal, kPressed, kDisabled, kLit});
        ASSERT_NE(faces, nullptr);
    }
    void TearDown() override
    {
        // The controls go while the window is still there. The painter pointer is reset because
        // some tests aim it at a painter on their own stack, which is gone by now.
        list.Clear();
        g_pCurrentDialogPainter = nullptr;
        DestroyWindow(window);
        UnregisterClass("GuiLayers", GetModuleHandle(nullptr));
        platform::ResetInputState();
    }

    // Drains the posted commands, so a call returns those since the previous call, oldest first.
    // The filter has WM_COMMAND as both ends, which leaves other messages in the queue.
    std::vector<WPARAM> Commands()
    {
        std::vector<WPARAM> commands;
        MSG msg{};
        while (PeekMessage(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            commands.push_back(msg.wParam);
        return commands;
    }
    // The frame number of each queued face, in order; the queue is emptied.
    std::vector<int> QueuedFrames(const CImageSet* set)
    {
        std::vector<int> frames;
        // Turns queued effects back into frame numbers by comparing frame pointers with those of
        // the set. The cast relies on the queued items being CImageEffect objects. A frame from
        // another set matches nothing and adds no number.
        for (const auto& item : world.effects.Items()) {
            const auto& image = static_cast<const CImageEffect&>(*item);
            for (int i = set->m_nLowest; i <= set->m_nHighest; ++i)
                if (set->GetImage(i) == image.m_pFrame)
                    frames.push_back(i);
        }
        world.effects.Clear();
        return frames;
    }

    // Declared first, so it is destroyed last, after the list whose controls were created with its
    // address.
    GuiWorld world;
    HWND window = nullptr;
    CGuiMgr list;
    CImageSet* faces = nullptr;
};

TEST_F(GuiLayers, ImageButtonSitsOnItsFaceAndQueuesTheFaceOfEachState)
{
    auto* button = new CGuiImageButton;
    // The position is the centre of the face and the edges are inclusive. With a 40 x 20 face at
    // (100, 50), left is 100 - 20 = 80 and right is 80 + 40 - 1 = 119, while top is 40 and bottom
    // 59.
    ASSERT_TRUE(button->CreateFromName(7, 100, 50, 4242, &world, "GAME_BUTTONS_OK", 0, GUI_HOVER_ENABLED));
    EXPECT_EQ(button->m_nLeft, 80);
    EXPECT_EQ(button->m_nTop, 40);
    EXPECT_EQ(button->m_nRight, 119);
    EXPECT_EQ(button->m_nBottom, 59);
    ASSERT_TRUE(list.Add(button, true));

    list.Draw(true);
    ASSERT_EQ(world.effects.Items().size(), 1u);
    // The face is queued at the middle of the inclusive rectangle: 80 + (119 - 80) / 2 = 99 in
    // whole numbers, one less than the 100 passed in.
    EXPECT_EQ(world.effects.Items().front()->m_nX, 99);
    EXPECT_EQ(QueuedFrames(faces), std::vector<int>{1});

    // With GUI_HOVER_ENABLED, the pointer over the button selects face 4. Pressing then takes
    // precedence over hovering and gives face 2.
    list.OnMouseMove(0, 100, 50);
    list.Draw(false);
    EXPECT_EQ(QueuedFrames(faces), std::vector<int>{4});
    list.OnLButtonDown(0, 100, 50);
    list.Draw(false);
    EXPECT_EQ(QueuedFrames(faces), std::vector<int>{2});
    // The command is posted once for the press and release together. The queue is read here, after
    // the release.
    list.OnLButtonUp(0, 100, 50);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{4242});
    // Disabling goes by control id, the 7 given at creation. Face 3 then wins although the pointer
    // was last reported over the button.
    list.DisableControl(7);
    list.Draw(false);
    EXPECT_EQ(QueuedFrames(faces), std::vector<int>{3});
}

// Creation reports failure through its return value. A name with no image set fails for the
// button, check box and slider, and a null framework fails even when the image set itself is
// valid.
TEST_F(GuiLayers, CreationNeedsAFrameworkAndAKnownSet)
{
    CGuiImageButton button;
    EXPECT_FALSE(button.CreateFromName(1, 0, 0, 1, &world, "GAME_BUTTONS_NONE", 0, 0));
    EXPECT_FALSE(button.CreateWithImageSet(1, 0, 0, 1, nullptr, faces, 0, 0));
    CGuiImageCheckBox box;
    EXPECT_FALSE(box.CreateFromName(1, 0, 0, 1, 2, &world, "GAME_BUTTONS_NONE", 0, 0));
    CGuiImageSlider slider;
    EXPECT_FALSE(slider.CreateFromName(1, -1, -1, -1, &world, "GAME_NONE", 0, 0, 100, 0, 0, 10, 0, 0, 0, true, nullptr, 0, 0));
}

TEST_F(GuiLayers, DialogButtonPaintsItsFaceThroughTheOpenPainter)
{
    // The painter belongs to the test and is published through the global pointer before the first
    // Draw, where the dialog controls find it.
    CDialogPainter painter;
    ASSERT_TRUE(painter.Init(&world, true, false, false));
    g_pCurrentDialogPainter = &painter;
    auto* button = new CDialogButton;
    ASSERT_TRUE(button->CreateFromName(1, 400, 300, 42032, &world, "GAME_BUTTONS_OK", 0, GUI_HOVER_ENABLED));
    ASSERT_TRUE(list.Add(button, true));

    list.Draw(true);
    EXPECT_EQ(PixelAt(world.Third(), 400, 300), kNormal);
    // Centred at the control's centre, left + (right - left) / 2 = 399.
    EXPECT_EQ(PixelAt(world.Third(), 379, 290), kNormal);
    // The 40-pixel face centred at 399 starts at 399 - 20 = 379, so column 379 is painted and
    // column 378 is still zero.
    EXPECT_EQ(PixelAt(world.Third(), 378, 290), 0);
    // A dialog control paints straight onto the surface, so nothing may reach the effects queue.
    EXPECT_TRUE(world.effects.Items().empty());
    list.OnLButtonDown(0, 400, 300);
    list.Draw(false);
    EXPECT_EQ(PixelAt(world.Third(), 400, 300), kPressed);
}

TEST_F(GuiLayers, CheckBoxFacesFollowTheCheckAndOnlyTheImageLayerHovers)
{
    auto* image = new CGuiImageCheckBox;
    // The two numbers after the position are command ids. Checking the box posts the second one,
    // 502 here and 602 for the dialog box below.
    ASSERT_TRUE(image->CreateWithImageSet(1, 100, 100, 501, 502, &world, faces, 0, GUI_HOVER_ENABLED));
    ASSERT_TRUE(list.Add(image, true));
    list.OnMouseMove(0, 100, 100);
    list.Draw(true);
    EXPECT_EQ(QueuedFrames(faces), std::vector<int>{4});
    list.OnLButtonDown(0, 100, 100);
    list.OnLButtonUp(0, 100, 100);
    list.Draw(false);
    // The box is now checked and the pointer is still over it. The checked face 2 wins over the
    // hover face 4.
    EXPECT_EQ(QueuedFrames(faces), std::vector<int>{2});
    EXPECT_EQ(Commands(), std::vector<WPARAM>{502});

    CDialogPainter painter;
    ASSERT_TRUE(painter.Init(&world, true, false, false));
    g_pCurrentDialogPainter = &painter;
    auto* dialog = new CDialogCheckBox;
    ASSERT_TRUE(dialog->CreateWithImageSet(2, 300, 100, 601, 602, &world, faces, 0, GUI_HOVER_ENABLED));
    ASSERT_TRUE(list.Add(dialog, true));
    // The same hover flag was passed, yet the dialog check box keeps face 1 under the pointer. Its
    // face changes with the check alone.
    list.OnMouseMove(0, 300, 100);
    list.Draw(false);
    EXPECT_EQ(PixelAt(world.Third(), 300, 100), kNormal);
    list.OnLButtonDown(0, 300, 100);
    list.OnLButtonUp(0, 300, 100);
    list.Draw(false);
    EXPECT_EQ(PixelAt(world.Third(), 300, 100), kPressed);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{602});
}

TEST_F(GuiLayers, SpriteButtonShowsItsFaceOnItsSpriteAndRemovesItOnDestroy)
{
    auto* button = new CGuiSpriteButton;
    ASSERT_TRUE(button->CreateWithImageSet(55, 200, 200, 9, 777, &world, faces, GUI_HOVER_ENABLED));
    ASSERT_TRUE(list.Add(button, true));
    // The sprite exists as soon as creation returns and already shows frame 1, before the first
    // Draw.
    CSprite* sprite = button->GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_nId, 55);
    EXPECT_EQ(sprite->m_nX, 200);
    EXPECT_EQ(sprite->m_nFrame, 1);
    // Creating the button also leaves its logic registered under kLogicName.
    EXPECT_NE(world.sprites.logics.Find(CGuiSpriteButton::kLogicName), nullptr);

    list.OnLButtonDown(0, 200, 200);
    // The press alone changes the button's state. After Draw, both the sprite's frame number and
    // its image pointer must agree on face 2.
    list.Draw(false);
    EXPECT_EQ(sprite->m_nFrame, 2);
    EXPECT_EQ(sprite->m_pFrameImage, faces->GetImage(2));
    list.OnLButtonUp(0, 200, 200);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{777});

    button->Destroy();
    // Destroy marks the sprite for deletion and does not free it at once, which is why its flag
    // can still be read here. The button's own id becomes -1.
    EXPECT_TRUE(sprite->HasFlag(kSpriteDelete));
    EXPECT_EQ(button->m_nId, -1);
}

TEST_F(GuiLayers, ImageSliderWithABarQueuesBarAndThumb)
{
    CImageSet* thumb = world.MakeFaces("GAME_SLIDER", 10, 20, {kNormal, kPressed});
    auto* slider = new CGuiImageSlider;
    // The track runs from (100, 200) to (300, 200) and the thumb is 10 x 20. The clickable area is
    // the track widened by half a thumb: 100 - 5 = 95 to 300 + 5 = 305 across, and 200 - 10 = 190
    // to 210 down.
    ASSERT_TRUE(slider->CreateWithImageSet(3, 801, 802, 803, &world, thumb, 100, 200, 300, 200, 0, 100, 0, 200, 200, true,
                                           nullptr, 0, 0));
    EXPECT_EQ(slider->m_nLeft, 95);
    EXPECT_EQ(slider->m_nRight, 305);
    EXPECT_EQ(slider->m_nTop, 190);
    EXPECT_EQ(slider->m_nBottom, 210);
    ASSERT_TRUE(list.Add(slider, true));
    // Press, drag and release post the three commands in creation order, and the thumb ends at the
    // last pointer position, 260.
    list.OnLButtonDown(0, 250, 200);
    list.OnMouseMove(0, 260, 200);
    list.OnLButtonUp(0, 260, 200);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{801, 802, 803}));
    EXPECT_EQ(slider->m_nThumbX, 260);
    list.Draw(false);
    // The bar, frame 2, is queued before the thumb, frame 1. The order matters because the thumb
    // lies on top of the bar.
    EXPECT_EQ(QueuedFrames(thumb), (std::vector<int>{2, 1}));
}

TEST_F(GuiLayers, ReversedImageSliderCanBeClicked)
{
    CImageSet* thumb = world.MakeFaces("GAME_SLIDER", 10, 20, {kNormal, kPressed});
    auto* slider = new CGuiImageSlider;
    // The track starts at 300 and ends at 100. Left and right must still come out in ascending
    // order, or no point could fall inside the control.
    ASSERT_TRUE(slider->CreateWithImageSet(3, 801, -1, -1, &world, thumb, 300, 200, 100, 200, 0, 100, 0, 0, 0, true,
                                           nullptr, 0, 0));
    EXPECT_EQ(slider->m_nLeft, 95);
    EXPECT_EQ(slider->m_nRight, 305);
    ASSERT_TRUE(list.Add(slider, true));
    // The lowest value sits at the start of the track, x = 300. A click at the other end, x = 100,
    // therefore gives the highest value, 100.
    EXPECT_EQ(slider->m_nThumbX, 300);
    list.OnLButtonDown(0, 100, 200);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{801});
    EXPECT_EQ(slider->m_nValue, 100);
}

TEST_F(GuiLayers, BarlessImageSliderMovesAThumbSprite)
{
    world.sprites.logics.Register(DoNothing, "DoNothing", 0);
    CImageSet* thumb = world.MakeFaces("GAME_SLIDER", 10, 20, {kNormal});
    auto* slider = new CGuiImageSlider;
    ASSERT_TRUE(slider->CreateWithImageSet(3, -1, -1, -1, &world, thumb, 100, 200, 300, 200, 0, 100, 50, 0, 0, false,
                                           nullptr, 0, 0));
    ASSERT_TRUE(list.Add(slider, true));
    // The thumb sprite is made by the first Draw and not at creation, so the pointer is null until
    // then.
    EXPECT_EQ(slider->GetThumbSprite(), nullptr);
    list.Draw(true);
    CSprite* sprite = slider->GetThumbSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_nX, slider->m_nThumbX);
    EXPECT_EQ(sprite->m_nFrame, 1);
    // A later Draw moves the same sprite and does not make another. The highest value puts it at
    // 299, one pixel short of the track's end at 300.
    slider->SetValue(100);
    list.Draw(true);
    EXPECT_EQ(slider->GetThumbSprite(), sprite);
    EXPECT_EQ(sprite->m_nX, 299);
    slider->Destroy();
    EXPECT_TRUE(sprite->HasFlag(kSpriteDelete));
}

TEST_F(GuiLayers, DialogSliderPaintsBarAndThumb)
{
    CDialogPainter painter;
    ASSERT_TRUE(painter.Init(&world, true, false, false));
    g_pCurrentDialogPainter = &painter;
    CImageSet* thumb = world.MakeFaces("GAME_SLIDER", 10, 20, {kNormal, kPressed});
    auto* slider = new CDialogSlider;
    // The bar is centred at (200, 300), well away from the track at y = 200, so its pixel and the
    // thumb's can be checked apart. Value 100 puts the thumb at the right end.
    ASSERT_TRUE(slider->CreateWithImageSet(3, -1, -1, -1, &world, thumb, 100, 200, 300, 200, 0, 100, 100, 200, 300, true,
                                           nullptr, 0, 0));
    ASSERT_TRUE(list.Add(slider, true));
    list.Draw(true);
    EXPECT_EQ(PixelAt(world.Third(), 200, 300), kPressed);
    EXPECT_EQ(PixelAt(world.Third(), 299, 200), kNormal);
}

}  // namespace
