// The custom-picture screens in the running program: CREATE in both modes with the scripted
// file chooser, the PICTURE dialog and the game's own chooser. Screenshots go to the folder
// that BRAKKEL_SHOTS names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/StateMgr.h"
#include "gui/GuiControl.h"
#include "gui/GuiImageControls.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "pictures/CreateScreen.h"
#include "pictures/PictureDatabase.h"
#include "pictures/PictureDialog.h"
#include "pictures/PictureFileDialog.h"
#include "platform/file_chooser.h"
#include "platform/window.h"
#include "screens/MessageBox.h"
#include "support/picture_fixtures.h"
#include "support/program_harness.h"

namespace {

// A small landscape: sky fading to the horizon, green hills, a sun, a red barn.
std::vector<std::uint8_t> LandscapePng(int width, int height)
{
    platform::RasterImage image;
    image.Create(width, height, 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Positions are fractions of the picture's size, so the same scene fits any width and
            // height a test asks for.
            const double fy = static_cast<double>(y) / height, fx = static_cast<double>(x) / width;
            // The horizon waves between 0.56 and 0.68 of the height, measured from the top.
            const double hill = 0.62 + 0.06 * std::sin(fx * 9.0);
            // Blue stays at 235 all over the sky, while the hills, sun and barn have 80 or less.
            // The tests that look for a blue above 200 rely on this gap.
            platform::Rgb c{static_cast<std::uint8_t>(110 + 120 * fy), static_cast<std::uint8_t>(170 + 60 * fy), 235};
            if (fy > hill)
                c = {static_cast<std::uint8_t>(70 + 40 * fx), static_cast<std::uint8_t>(150 - 40 * (fy - hill)), 70};
            // The vertical distance is scaled by height / width so that both are measured in
            // picture widths and the sun stays round. The limit 0.004 is the squared radius, about
            // 0.063 of the width.
            const double sx = fx - 0.75, sy = (fy - 0.22) * height / width;
            if (sx * sx + sy * sy < 0.004)
                c = {250, 210, 80};
            if (fx > 0.3 && fx < 0.42 && fy > hill - 0.12 && fy < hill + 0.02)
                c = {190, 50, 40};
            // Here y counts from the top of the scene, and the flip puts the sky on the last rows
            // given to SetPixel.
            image.SetPixel(x, height - 1 - y, c);
        }
    }
    std::vector<std::uint8_t> png;
    image.EncodePng(png);
    return png;
}

// Runs the whole program with a scripted file chooser, so a test can send commands and keys as a
// player would and then read the screen object, the database or the drawn frame.
class PictureScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.Start());
        harness.RunFrames(2);
        // An empty script makes sure no answer left by an earlier test is handed to the first
        // chooser.
        platform::ScriptFileChooserAnswers({});
    }
    void TearDown() override
    {
        platform::ScriptFileChooserAnswers({});
        if (HasFailure())
            harness.SaveFramePng(folder.File("failed.png"));
    }
    // SendMessage returns after the window has handled the command, so a test can check the result
    // on the next line without running a frame.
    void Send(int id, LPARAM value = 0) { SendMessage(g_hMainWnd, WM_COMMAND, id, value); }
    void Shot(const char* name)
    {
        if (const char* shots = std::getenv("BRAKKEL_SHOTS"))
            harness.SaveFramePng(std::string(shots) + "/" + name);
    }
    // Gives null while a dialog stands over CREATE, since only the current state is looked at.
    CCreateScreen* Create()
    {
        return dynamic_cast<CCreateScreen*>(harness.Program().states.Current());
    }
    void EnterCreate()
    {
        Send(CMD_CHANGESTATE, GS_CREATE);
        harness.RunFrames(2);
        ASSERT_NE(Create(), nullptr);
    }
    // A control that cannot be found counts as not enabled, so a check that expects true also
    // proves that the button exists.
    bool Enabled(int id)
    {
        const CGuiControl* control = g_CreateControls.FindById(id);
        return control && !control->HasFlag(GUI_DISABLED);
    }
    // Returns the full path, ready to be used as a chooser answer.
    std::string File(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        fixtures::WriteBytes(folder.File(name), bytes);
        return folder.File(name);
    }
    // Asks for the first free index again before each picture, because the one just added has
    // taken the last answer.
    void AddCustoms(int n)
    {
        for (int i = 0; i < n; ++i) {
            const auto png = fixtures::PngPicture(144, 288);
            ASSERT_TRUE(g_PictureDatabase.AddPicture(pictures::PictureFilePath(), nullptr, kPicturePng,
                                                     static_cast<std::uint32_t>(png.size()), png.data(),
                                                     g_PictureDatabase.FirstFreeCustomIndex()));
        }
    }
    // Reads the frame as rows of three-byte pixels. If it cannot be read, the result is an empty
    // colour, which fails the checks for bright blue.
    platform::Rgb FramePixel(int x, int y)
    {
        std::vector<std::uint8_t> rgb;
        int width = 0, height = 0;
        if (!harness.ReadFrame(rgb, width, height))
            return {};
        const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
        return {p[0], p[1], p[2]};
    }

    ProgramHarness harness;
    fixtures::TempFolder folder;
};

TEST_F(PictureScreens, BrowseButtonsFollowTheCustomPictures)
{
    struct Case {
        int customs;
        bool stepping, removing;
    };
    // Stepping needs another picture to go to, so one picture enables only removing. With none,
    // ADD flashes as the one thing left to do.
    for (const Case c : {Case{0, false, false}, Case{1, false, true}, Case{3, true, true}}) {
        g_PictureDatabase.RemoveAllCustom();
        AddCustoms(c.customs);
        EnterCreate();
        EXPECT_EQ(g_nCreateMode, CREATE_MODE_BROWSE);
        EXPECT_EQ(Enabled(CMD_CREATE_PREV), c.stepping) << c.customs;
        EXPECT_EQ(Enabled(CMD_CREATE_NEXT), c.stepping) << c.customs;
        EXPECT_EQ(Enabled(CMD_CREATE_REMOVE), c.removing) << c.customs;
        EXPECT_EQ(Enabled(CMD_CREATE_CLEAR), c.removing) << c.customs;
        EXPECT_EQ(g_CreateControls.FindById(CMD_CREATE_ADD)->IsFlashing(), c.customs == 0) << c.customs;
        // Custom pictures count from 1, and 0 means that none is selected.
        EXPECT_EQ(g_PictureDatabase.GetCurrentCustom(), c.customs ? 1 : 0);
        if (c.customs == 0)
            Shot("create_browse_empty.png");
        // Leaving for the title makes the next round enter CREATE anew with its own number of
        // pictures.
        Send(CMD_BACKTOTITLE);
        harness.RunFrames(1);
    }
}

TEST_F(PictureScreens, PageDownWrapsAndRemovingTheOnlyPictureLeavesNone)
{
    AddCustoms(3);
    EnterCreate();
    // Page Down moves five pictures on. With three pictures and counting from 1, that is (1 - 1 +
    // 5) % 3 + 1 = 3.
    harness.Press(VK_NEXT);
    harness.RunFrames(1);
    EXPECT_EQ(g_PictureDatabase.GetCurrentCustom(), 3) << "1 -> 2, 3, 1, 2, 3";
    harness.Press(VK_HOME);
    harness.RunFrames(1);
    EXPECT_EQ(g_PictureDatabase.GetCurrentCustom(), 1);
    harness.Press(VK_LEFT);
    harness.RunFrames(2);
    EXPECT_EQ(g_PictureDatabase.GetCurrentCustom(), 3) << "PREV wraps";

    // The pictures are replaced while the screen is open, so the current one is selected by hand
    // before the removal.
    g_PictureDatabase.RemoveAllCustom();
    AddCustoms(1);
    g_PictureDatabase.SelectCustom(1);
    // No box is opened here. The answer is stored first and then the closing message is sent,
    // since the handler reads the stored answer while it runs.
    g_nLastDialogCommand = CMD_YES;
    Send(CMD_MESSAGEBOXCLOSED, BOX_REMOVEPICTURE);
    EXPECT_EQ(g_PictureDatabase.CountCustom(), 0);
    EXPECT_EQ(g_PictureDatabase.GetCurrentCustom(), 0);
    EXPECT_FALSE(Enabled(CMD_CREATE_REMOVE));
    EXPECT_FALSE(Enabled(CMD_CREATE_PREV));
    EXPECT_FALSE(Create()->LoadCurrentPicture());

    g_nLastDialogCommand = CMD_YES;
    // CREATE acts on its own question about removing and must let other boxes through. If it kept
    // this message, the program would not end.
    Send(CMD_MESSAGEBOXCLOSED, BOX_QUITCONFIRM);
    EXPECT_TRUE(harness.RunUntilEnd()) << "the quit question still reaches the application";
}

// The game centres the size buttons on points of its own; what they show must still stand in
// one column of one width with even gaps, and no button's frame may reach into the next one.
TEST_F(PictureScreens, SizeButtonsStandInOneEvenColumn)
{
    EnterCreate();
    platform::ScriptFileChooserAnswers({File("tall.png", LandscapePng(300, 600))});
    Send(CMD_CREATE_ADD);
    ASSERT_EQ(g_nCreateMode, CREATE_MODE_MAKE);
    struct Box {
        int left, top, right, bottom;
    };
    std::vector<Box> shown, frames;
    for (int id : {CMD_CREATE_VERTTRAIN, CMD_CREATE_JUMBOVERTTRAIN, CMD_CREATE_HORZTRAIN, CMD_CREATE_JUMBOHORZTRAIN}) {
        const auto* button = dynamic_cast<const CGuiImageButton*>(g_CreateControls.FindById(id));
        ASSERT_TRUE(button && button->m_pImageSet) << id;
        const CSpriteFrame* frame = button->m_pImageSet->GetImage(1);
        ASSERT_TRUE(frame && frame->Surface() && frame->Surface()->HasColorKey()) << id;
        CDirSurf& surface = *frame->Surface();
        const BYTE* pixels = surface.Lock();
        ASSERT_NE(pixels, nullptr);
        Box box{surface.Width(), surface.Height(), -1, -1};
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
                if (reinterpret_cast<const std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * surface.Pitch())[x] !=
                    surface.GetColorKey())
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
        surface.Unlock();
        shown.push_back({button->m_nLeft + box.left, button->m_nTop + box.top, button->m_nLeft + box.right,
                         button->m_nTop + box.bottom});
        frames.push_back({button->m_nLeft, button->m_nTop, button->m_nRight, button->m_nBottom});
    }
    for (std::size_t i = 1; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].left, shown[0].left);
        EXPECT_EQ(shown[i].right, shown[0].right);
        EXPECT_EQ(shown[i].top - shown[i - 1].bottom, shown[1].top - shown[0].bottom) << "even gaps";
        EXPECT_GT(frames[i].top, frames[i - 1].bottom) << "frames apart";
    }
}

TEST_F(PictureScreens, AddCropAndStoreThroughTheChooser)
{
    const std::string file = File("valley.png", LandscapePng(1000, 400));
    EnterCreate();
    // The answer must be scripted before ADD is sent, because the chooser runs inside that
    // command.
    platform::ScriptFileChooserAnswers({file});
    Send(CMD_CREATE_ADD);
    const auto requests = platform::TakeScriptedFileRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Select a Picture File to Add");
    for (const char* pattern : {"*.jpg", "*.JPG", "*.jp2", "*.png", "*.PNG", "*.pcx", "*.gif", "*.bmp", "*.TGA"})
        EXPECT_NE(std::find(requests[0].patterns.begin(), requests[0].patterns.end(), pattern), requests[0].patterns.end())
            << pattern;
    ASSERT_EQ(g_nCreateMode, CREATE_MODE_MAKE);
    // The reference is kept across the error box; the later comparison with its address shows that
    // the same screen object returns, not a new one.
    CCreateScreen& screen = *Create();
    EXPECT_FALSE(screen.m_bPreviewReady);
    harness.RunFrames(2);
    Shot("create_make_choose_size.png");

    // OK is refused until a car size has been chosen, because only that choice makes a cut to
    // store.
    Send(CMD_CREATE_OK);
    EXPECT_EQ(g_PictureDatabase.CountCustom(), 0) << "no cut for a chosen size yet: nothing stored";
    ASSERT_NE(dynamic_cast<CDialogScreen*>(harness.Program().states.Current()), nullptr) << "the error box";
    harness.Press(VK_RETURN);
    harness.RunFrames(3);
    ASSERT_EQ(Create(), &screen);

    Send(CMD_CREATE_VERTTRAIN);
    ASSERT_TRUE(screen.m_bPreviewReady);
    EXPECT_EQ(g_nCreateCarSize, 1);
    // The picture of 1000 x 400 is scaled to the car's height of 288, which gives a width of 1000
    // * 288 / 400 = 720. The 144 wide cut starts in the middle, at (720 - 144) / 2 = 288.
    EXPECT_EQ(screen.m_LoadedImage.Width(), 720);
    EXPECT_EQ(screen.m_Crop.left, 288);
    EXPECT_FALSE(Enabled(CMD_CREATE_VERTTRAIN)) << "the chosen size";
    EXPECT_FALSE(Enabled(CMD_CREATE_ADJUSTUP)) << "the cut is as tall as the image";
    EXPECT_TRUE(Enabled(CMD_CREATE_ADJUSTLEFT));
    // LEFT moves the picture left beneath the cut, so the cut's own left edge grows. The step is
    // 2% of 720, 14.4, cut down to 14.
    Send(CMD_CREATE_ADJUSTLEFT);
    EXPECT_EQ(screen.m_Crop.left, 288 + 14) << "2% of the width";
    // The key is held over a frame so that the program sees it before the command comes. The cut
    // then goes from 302 back to 301.
    harness.KeyDown(VK_CONTROL);
    harness.RunFrames(1);
    Send(CMD_CREATE_ADJUSTRIGHT);
    EXPECT_EQ(screen.m_Crop.left, 301) << "one pixel with Ctrl";
    harness.KeyUp(VK_CONTROL);
    harness.RunFrames(1);
    // 40 steps of 14 would move the cut by 560, but only 576 - 301 = 275 pixels remain. The cut
    // stops at the edge and keeps its width of 144.
    for (int i = 0; i < 40; ++i)
        Send(CMD_CREATE_ADJUSTLEFT);
    EXPECT_EQ(screen.m_Crop.right, 720) << "clamped at the image's edge";
    EXPECT_EQ(screen.m_Crop.left, 720 - 144);
    EXPECT_FALSE(Enabled(CMD_CREATE_ADJUSTLEFT));
    EXPECT_TRUE(Enabled(CMD_CREATE_ADJUSTRIGHT));
    // Twelve steps of 14 bring the cut back from 576 to 408, away from the edge, for the picture
    // taken below.
    for (int i = 0; i < 12; ++i)
        Send(CMD_CREATE_ADJUSTRIGHT);
    harness.RunFrames(2);
    Shot("create_make_preview.png");
    const platform::Rgb sky = FramePixel(478, 160);
    EXPECT_GT(sky.b, 200) << "the preview's sky at the top of the car";

    // Return works as OK in this mode: it stores the cut and goes back to browsing with the new
    // picture selected.
    harness.Press(VK_RETURN);
    harness.RunFrames(2);
    EXPECT_EQ(g_nCreateMode, CREATE_MODE_BROWSE);
    EXPECT_EQ(g_PictureDatabase.CountCustomOfSize(144, 288), 1);
    EXPECT_EQ(g_PictureDatabase.GetCurrentCustom(), 1);
    // A second database reads the index from the file, so the count shows what was written and not
    // just what the running program remembers.
    auto read = std::make_unique<CPictureDatabase>();
    ASSERT_GT(read->ReadIndex(pictures::PictureFilePath()), 0);
    EXPECT_EQ(read->CountCustom(), 1) << "stored in the file";
    harness.RunFrames(2);
    EXPECT_GT(FramePixel(400, 200).b, 200) << "the stored picture in the browse car";
    Shot("create_browse_picture.png");
}

TEST_F(PictureScreens, AnImageAsWideAsTheCarMovesOnlyUpAndDown)
{
    EnterCreate();
    // The answers are used in order by the three ADD commands: a usable picture, a cancelled
    // chooser, and a picture that is too small.
    platform::ScriptFileChooserAnswers({File("tall.png", LandscapePng(144, 600)), std::nullopt,
                                        File("tiny.png", fixtures::PngPicture(20, 20))});
    Send(CMD_CREATE_ADD);
    Send(CMD_CREATE_VERTTRAIN);
    CCreateScreen& screen = *Create();
    ASSERT_TRUE(screen.m_bPreviewReady);
    // The picture is exactly as wide as the car, 144, so there is no room sideways, while 600 -
    // 288 = 312 rows are free for moving up and down.
    EXPECT_FALSE(Enabled(CMD_CREATE_ADJUSTLEFT));
    EXPECT_FALSE(Enabled(CMD_CREATE_ADJUSTRIGHT));
    EXPECT_TRUE(Enabled(CMD_CREATE_ADJUSTUP));
    EXPECT_TRUE(Enabled(CMD_CREATE_ADJUSTDOWN));
    const int top = screen.m_Crop.top;
    // The command is sent although its button is disabled, so the cut itself has to hold its place
    // at 0.
    Send(CMD_CREATE_ADJUSTLEFT);
    EXPECT_EQ(screen.m_Crop.left, 0);
    Send(CMD_CREATE_ADJUSTUP);
    // The step is 2% of the height, 600 * 2 / 100 = 12, and UP moves the picture up by moving the
    // cut down.
    EXPECT_EQ(screen.m_Crop.top, top + 12);
    Send(CMD_CREATE_HELP);
    harness.RunFrames(3);
    Shot("create_make_help.png");
    harness.Press(VK_RETURN);
    harness.RunFrames(3);
    ASSERT_EQ(Create(), &screen);
    // Escape leaves only the making of a picture; the CREATE screen itself stays open.
    harness.Press(VK_ESCAPE);
    harness.RunFrames(1);
    EXPECT_EQ(g_nCreateMode, CREATE_MODE_BROWSE);

    Send(CMD_CREATE_ADD);
    EXPECT_EQ(g_nCreateMode, CREATE_MODE_BROWSE) << "a cancelled chooser";
    Send(CMD_CREATE_ADD);
    EXPECT_EQ(g_nCreateMode, CREATE_MODE_BROWSE) << "a picture too small";
    EXPECT_NE(dynamic_cast<CDialogScreen*>(harness.Program().states.Current()), nullptr) << "the error box";
}

TEST_F(PictureScreens, PictureDialogAddsAndKeepsShowCustomUntilOk)
{
    CGameSettings& settings = harness.Program().app.m_Settings;
    // The test starts from true, so a later false can only come from confirming the dialog.
    ASSERT_TRUE(settings.m_bShowCustom);
    // Opens the dialog as the current screen; used three times, after Cancel, OK or at the start,
    // when no dialog is left open.
    const auto open = [&] {
        ASSERT_TRUE(harness.Program().states.Push(GS_PICTURE));
        harness.RunFrames(3);
        ASSERT_NE(dynamic_cast<CPictureDialog*>(harness.Program().states.Current()), nullptr);
    };
    open();
    // HIDECUSTOM changes the dialog's own copy of the choice. The settings take it over with OK,
    // and Cancel drops it.
    Send(CMD_PICTURE_HIDECUSTOM);
    Send(CMD_CANCEL);
    harness.RunFrames(2);
    EXPECT_TRUE(settings.m_bShowCustom) << "Cancel keeps ShowCustom";

    open();
    platform::ScriptFileChooserAnswers({File("a.png", LandscapePng(400, 300)), File("b.png", LandscapePng(300, 600))});
    Send(CMD_PICTURE_HIDECUSTOM);
    Send(CMD_PICTURE_ADD);
    Send(CMD_PICTURE_ADD);
    harness.RunFrames(3);
    // The dialog is looked up only after both choosers have run, so the checks apply to whichever
    // dialog object is current then.
    auto* dialog = dynamic_cast<CPictureDialog*>(harness.Program().states.Current());
    ASSERT_NE(dialog, nullptr) << "still open after two adds";
    EXPECT_EQ(g_PictureDatabase.CountCustom(), 2);
    EXPECT_EQ(dialog->m_nCountShown, 2);
    EXPECT_FALSE(dialog->m_bShowCustom) << "the unconfirmed choice survives the chooser";
    Shot("picture_dialog.png");
    Send(CMD_OK);
    harness.RunFrames(2);
    EXPECT_FALSE(settings.m_bShowCustom);

    open();
    // A picture of 20 x 20 is too small to add. This time the dialog does not stay on top: the
    // error box is the current screen.
    platform::ScriptFileChooserAnswers({File("tiny.png", fixtures::PngPicture(20, 20))});
    Send(CMD_PICTURE_ADD);
    harness.RunFrames(3);
    EXPECT_EQ(dynamic_cast<CPictureDialog*>(harness.Program().states.Current()), nullptr);
    EXPECT_NE(dynamic_cast<CDialogScreen*>(harness.Program().states.Current()), nullptr) << "the add error box";
    EXPECT_STREQ(g_MessageBoxRequest.szText, "ERROR - UNABLE TO ADD THE CUSTOM PICTURE TO THE GAME.");
}

TEST_F(PictureScreens, TheGamesOwnChooserListsWalksAndChooses)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder.File("pictures/Trips"));
    File("pictures/beach.PNG", LandscapePng(64, 64));
    // One byte is enough for these files, because the list goes by name and does not read the
    // pictures.
    File("pictures/Alps.jpg", {1});
    File("pictures/notes.txt", {1});
    File("pictures/Trips/inner.png", {1});
    platform::FileChooserRequest request = CPictureFileDialog::Request();
    request.startFolder = folder.File("pictures/");
    CPictureChooser chooser(request);
    std::vector<std::string> names;
    for (const auto& entry : chooser.Entries())
        names.push_back(entry.name);
    // The parent entry comes first, then folders, then picture files by name. An extension in
    // capitals is accepted, and notes.txt is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"..", "Trips", "Alps.jpg", "beach.PNG"}));

    // The selection starts on "..", so one step down reaches Trips and Return enters it.
    chooser.OnKey(VK_DOWN);
    chooser.OnKey(VK_RETURN);
    EXPECT_EQ(chooser.Folder(), folder.File("pictures/Trips/"));
    chooser.OnKey(VK_BACK);
    EXPECT_EQ(chooser.Folder(), folder.File("pictures/"));
    EXPECT_EQ(chooser.Entries()[static_cast<std::size_t>(chooser.Selected())].name, "Trips") << "back where it was";
    // A typed letter jumps to the entry starting with it, here beach.PNG at index 3.
    chooser.OnChar('b');
    EXPECT_EQ(chooser.Selected(), 3);
    // Two full rows below the top of the list and 5 pixels more lie inside the third row, index 2.
    const int rowY = CPictureChooser::kListTop + 2 * CPictureChooser::kRowHeight + 5;
    chooser.OnClick(CPictureChooser::kListLeft + 50, rowY);
    EXPECT_EQ(chooser.Selected(), 2);
    // A single click only selects; the chooser stays open until the choice is confirmed or
    // cancelled.
    EXPECT_FALSE(chooser.Done());

    CFramework& root = *g_ScreenServices.framework;
    // The keys are posted before RunModal because that call returns only when the chooser ends.
    // END selects index 3, UP index 2 and DOWN index 3 again, so the OK that follows takes
    // beach.PNG.
    for (int key : {VK_END, VK_UP, VK_DOWN})
        PostMessage(g_hMainWnd, WM_KEYDOWN, key, 0);
    PostMessage(g_hMainWnd, WM_COMMAND, CMD_OK, 0);
    EXPECT_EQ(chooser.RunModal(root), folder.File("pictures/beach.PNG"));
    if (const char* shots = std::getenv("BRAKKEL_SHOTS")) {
        EnterCreate();
        CPictureChooser shown(request);
        shown.OnKey(VK_DOWN);
        shown.OnKey(VK_DOWN);
        // Begin and Present draw the chooser once without its message loop, so the frame can be
        // saved with Alps.jpg selected.
        shown.Begin(root);
        shown.Present(root);
        harness.SaveFramePng(std::string(shots) + "/picture_chooser.png");
    }

    CPictureChooser cancelled(request);
    // Escape gives no path at all, which callers can tell apart from a chosen file.
    PostMessage(g_hMainWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(cancelled.RunModal(root), std::nullopt);
}

}  // namespace
