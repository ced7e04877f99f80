/*
 * Checks the startup options dialog at three levels: the call that shows it and stores the choice,
 * the program's entry with the options switch, and the dialog object itself. The first two queue a
 * script of control ids before the dialog runs, then look at the result (1 for Play, 2 for Cancel)
 * and at the ini file. The last builds a ModalDialog from the same template, feeds it mouse and
 * key input or paints it into a buffer, and compares rectangles, commands and pixels.
 */
#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/StartupOptions.h"
#include "platform/imaging.h"
#include "platform/ini.h"
#include "platform/startup_dialog.h"
#include "platform/window.h"
#include "support/program_harness.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

class StartupOptionsTest : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time from sharing one file.
    std::string path = ::testing::TempDir() + "startup_test_" + std::to_string(getpid()) + ".ini";

    void SetUp() override { std::remove(path.c_str()); }
    void TearDown() override
    {
        std::remove(path.c_str());
        // Scripts are shared state outside the fixture, so one left unused could answer the dialog
        // of a later test.
        ClearDialogScripts();
    }

    // Binary mode keeps the line endings as given, and the temporary stream closes at the end of
    // the statement, so the text can be read back at once.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    bool Exists() const { return std::ifstream(path).good(); }
    std::string Contents() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A missing key gives -1, which sets it apart from a stored 0.
    int Key(const char* section, const char* key) { return static_cast<int>(GetPrivateProfileIntA(section, key, -1, path.c_str())); }
};

// There is no file yet, so the zeros show that options left unchecked are written out too.
TEST_F(StartupOptionsTest, WindowedModeAndPlayWritesTheOptions)
{
    SetDialogScript("STARTUP_OPTIONS", {IDC_WINDOWED, IDC_ENABLE_LOGGING, IDC_PLAY_GAME});
    EXPECT_EQ(RunStartupOptions(path.c_str()), 1);
    EXPECT_EQ(Key("Display", "FullScreen"), 0);
    EXPECT_EQ(Key("Display", "DisableSysMemToVid"), 0);
    EXPECT_EQ(Key("Internal", "EnableLogging"), 1);
    EXPECT_EQ(Key("Internal", "PreLoadAllImages"), 0);
}

TEST_F(StartupOptionsTest, TheDialogStartsFromTheStoredOptions)
{
    Write("[Display]\r\nFullScreen=0\r\nDisableSysMemToVid=1\r\n[Internal]\r\nEnableLogging=1\r\n[Misc]\r\nNumRuns=3\r\n");
    // Script entries are clicks, not final values: DisableSysMemToVid starts at 1 and toggles to
    // 0, PreLoadAllImages goes from absent to 1, and EnableLogging is not clicked and keeps its 1.
    // NumRuns is no option of the dialog and must survive the write.
    SetDialogScript("STARTUP_OPTIONS", {IDC_PRELOAD_ALL_IMAGES, IDC_DISABLE_SYSMEM_COPY, IDC_PLAY_GAME});
    EXPECT_EQ(RunStartupOptions(path.c_str()), 1);
    EXPECT_EQ(Key("Display", "FullScreen"), 0);
    EXPECT_EQ(Key("Display", "DisableSysMemToVid"), 0);
    EXPECT_EQ(Key("Internal", "EnableLogging"), 1);
    EXPECT_EQ(Key("Internal", "PreLoadAllImages"), 1);
    EXPECT_EQ(Key("Misc", "NumRuns"), 3);

    SetDialogScript("STARTUP_OPTIONS", {IDC_FULLSCREEN, IDC_PLAY_GAME});
    EXPECT_EQ(RunStartupOptions(path.c_str()), 1);
    EXPECT_EQ(Key("Display", "FullScreen"), 1);
}

// Cancel returns 2 and must neither create the file nor change one that exists, whatever was
// clicked before it.
TEST_F(StartupOptionsTest, CancelWritesNothing)
{
    SetDialogScript("STARTUP_OPTIONS", {IDC_WINDOWED, IDC_ENABLE_LOGGING, IDC_CANCEL});
    EXPECT_EQ(RunStartupOptions(path.c_str()), 2);
    EXPECT_FALSE(Exists());

    const std::string players = "[Display]\r\nFullScreen=1\r\n";
    Write(players);
    SetDialogScript("STARTUP_OPTIONS", {IDC_WINDOWED, IDC_CANCEL});
    EXPECT_EQ(RunStartupOptions(path.c_str()), 2);
    EXPECT_EQ(Contents(), players);
}

TEST_F(StartupOptionsTest, AnUnansweredHeadlessDialogPlays)
{
    // No script at all, or one that leaves the dialog open: the default button answers.
    Write("[Display]\r\nFullScreen=0\r\n");
    EXPECT_EQ(RunStartupOptions(path.c_str()), 1);
    EXPECT_EQ(Key("Display", "FullScreen"), 0);
    EXPECT_EQ(Key("Internal", "EnableLogging"), 0);

    // The click is applied first and the default button then answers, so the changed option is
    // still written.
    SetDialogScript("STARTUP_OPTIONS", {IDC_ENABLE_LOGGING});
    EXPECT_EQ(RunStartupOptions(path.c_str()), 1);
    EXPECT_EQ(Key("Internal", "EnableLogging"), 1);
}

// The entry's options switch (as if Shift were held): the choice is in the file before the
// window opens, and Cancel ends the program there.
TEST(StartupOptionsAtEntry, ChoiceIsWrittenBeforeTheWindowOpens)
{
    {
        ProgramHarness harness;
        SetDialogScript("STARTUP_OPTIONS", {IDC_WINDOWED, IDC_PLAY_GAME});
        ASSERT_TRUE(harness.Start("--options"));
        const std::string ini = harness.DataFolder() + "Brakkel.ini";
        EXPECT_EQ(GetPrivateProfileIntA("Display", "FullScreen", -1, ini.c_str()), 0u);
    }
    {
        ProgramHarness harness;
        SetDialogScript("STARTUP_OPTIONS", {IDC_WINDOWED, IDC_CANCEL});
        EXPECT_FALSE(harness.Start("--options"));
        EXPECT_FALSE(IsWindow(g_hMainWnd));
        EXPECT_FALSE(std::ifstream(harness.DataFolder() + "Brakkel.ini").good());
    }
}

// Compares the dialog with the table row by row, so the table must follow the order of the
// dialog's controls. Right and bottom are exclusive: the first radio button, {48, 33, 228, 49}, is
// 180 wide and 16 high.
TEST(StartupOptionsLayout, ControlRectanglesInPixels)
{
    struct Expected {
        int id;
        DialogControlKind kind;
        const char* text;
        RECT rect;
    } table[] = {
        {1002, DialogControlKind::RadioButton, "Full Screen", {48, 33, 228, 49}},
        {1004, DialogControlKind::RadioButton, "Windowed mode", {48, 50, 228, 66}},
        {1006, DialogControlKind::CheckBox, "Disable Sys-Mem Copy", {48, 73, 228, 89}},
        {1007, DialogControlKind::CheckBox, "Pre-load all images", {48, 133, 228, 149}},
        {1008, DialogControlKind::CheckBox, "Enable logging", {48, 154, 228, 170}},
        {1, DialogControlKind::DefaultPushButton, "&Play Game", {36, 202, 111, 225}},
        {2, DialogControlKind::PushButton, "Cancel", {135, 202, 210, 225}},
        {DialogIdStatic, DialogControlKind::GroupBox, "Display Options", {11, 11, 236, 100}},
        {DialogIdStatic, DialogControlKind::GroupBox, "Internal Options", {11, 109, 236, 182}},
    };
    const DialogTemplate& t = StartupOptionsTemplate();
    EXPECT_STREQ(t.name, "STARTUP_OPTIONS");
    EXPECT_STREQ(t.title, "Brakkel Startup Options");
    EXPECT_STREQ(t.fontFace, "MS Sans Serif");
    EXPECT_EQ(t.pointSize, 8);
    const ModalDialog dialog(t, nullptr);
    EXPECT_EQ(dialog.ClientWidth(), 246);
    EXPECT_EQ(dialog.ClientHeight(), 236);
    ASSERT_EQ(dialog.Controls().size(), std::size(table));
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const DialogControl& c = dialog.Controls()[i];
        const Expected& e = table[i];
        EXPECT_EQ(c.id, e.id) << i;
        EXPECT_EQ(c.kind, e.kind) << i;
        EXPECT_EQ(c.text, e.text) << i;
        EXPECT_EQ(c.rect.left, e.rect.left) << e.text;
        EXPECT_EQ(c.rect.top, e.rect.top) << e.text;
        EXPECT_EQ(c.rect.right, e.rect.right) << e.text;
        EXPECT_EQ(c.rect.bottom, e.rect.bottom) << e.text;
    }
    EXPECT_EQ(dialog.Controls()[0].group, dialog.Controls()[1].group);
}

// The generic dialog's default handling, driven the way the modal loop drives it.
class DialogInputTest : public ::testing::Test {
protected:
    std::vector<int> commands;
    // The handler just notes the id and does not end the dialog, so input can continue after
    // Cancel. It writes to commands, which is declared first and therefore outlives the dialog.
    ModalDialog dialog{StartupOptionsTemplate(), [this](ModalDialog&, int id) { commands.push_back(id); }};

    // One radio button has to be checked, since the checked one is the group's tab stop.
    void SetUp() override { dialog.SetChecked(IDC_WINDOWED, true); }
    static POINT CentreOf(const DialogControl& c) { return {(c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2}; }
    void ClickAt(POINT p)
    {
        dialog.MouseDown(p.x, p.y);
        dialog.MouseUp(p.x, p.y);
    }
    POINT Centre(int id) { return CentreOf(*dialog.FindControl(id)); }
};

TEST_F(DialogInputTest, MouseClicksToggleAndChoose)
{
    ClickAt(Centre(IDC_DISABLE_SYSMEM_COPY));
    EXPECT_TRUE(dialog.IsChecked(IDC_DISABLE_SYSMEM_COPY));
    ClickAt(Centre(IDC_DISABLE_SYSMEM_COPY));
    EXPECT_FALSE(dialog.IsChecked(IDC_DISABLE_SYSMEM_COPY));

    ClickAt(Centre(IDC_FULLSCREEN));
    EXPECT_TRUE(dialog.IsChecked(IDC_FULLSCREEN));
    EXPECT_FALSE(dialog.IsChecked(IDC_WINDOWED));

    // Released away from the control, or on empty face: nothing happens.
    const POINT box = Centre(IDC_ENABLE_LOGGING);
    dialog.MouseDown(box.x, box.y);
    // The centre of Enable logging is at row 162; 40 higher is row 122, above the check box that
    // starts at 133, so no other control gets the release either.
    dialog.MouseUp(box.x, box.y - 40);
    EXPECT_FALSE(dialog.IsChecked(IDC_ENABLE_LOGGING));
    ClickAt({15, 60});  // inside the group box frame only

    ClickAt(Centre(IDC_CANCEL));
    EXPECT_EQ(commands, (std::vector<int>{IDC_DISABLE_SYSMEM_COPY, IDC_DISABLE_SYSMEM_COPY, IDC_FULLSCREEN, IDC_CANCEL}));
    EXPECT_FALSE(dialog.HasEnded()) << "only the handler ends a dialog";
}

TEST_F(DialogInputTest, KeyboardMovesFocusTogglesAndPresses)
{
    // Tab stops: the checked radio button, the check boxes, the push buttons, round again.
    std::vector<int> order;
    // Starting from the checked radio button 1004 there are six stops, so the seventh Tab is back
    // at 1006.
    for (int i = 0; i < 7; ++i) {
        dialog.KeyDown(DialogKey::Tab, false);
        order.push_back(dialog.FocusId());
    }
    EXPECT_EQ(order, (std::vector<int>{1006, 1007, 1008, 1, 2, 1004, 1006}));
    dialog.KeyDown(DialogKey::Tab, true);
    EXPECT_EQ(dialog.FocusId(), IDC_WINDOWED);

    dialog.KeyDown(DialogKey::Up, false);  // arrows choose within the group
    EXPECT_TRUE(dialog.IsChecked(IDC_FULLSCREEN));
    EXPECT_EQ(dialog.FocusId(), IDC_FULLSCREEN);
    dialog.KeyDown(DialogKey::Tab, false);
    dialog.KeyDown(DialogKey::Space, false);
    EXPECT_TRUE(dialog.IsChecked(IDC_DISABLE_SYSMEM_COPY));

    dialog.KeyDown(DialogKey::Enter, false);  // on a check box: the default button
    dialog.KeyDown(DialogKey::Escape, false);
    dialog.Mnemonic('P');
    // The mnemonic left the focus on Play Game (1): back to 1008, then forward to 1 and on to 2.
    dialog.KeyDown(DialogKey::Tab, true);
    dialog.KeyDown(DialogKey::Tab, false);  // focus on Cancel
    dialog.KeyDown(DialogKey::Tab, false);
    EXPECT_EQ(dialog.FocusId(), IDC_CANCEL);
    dialog.KeyDown(DialogKey::Enter, false);  // on a push button: that button
    dialog.CloseWindow();
    // In order: the Up arrow, Space, Enter on a check box, Escape, the P mnemonic, Enter on
    // Cancel, and closing the window, which counts as Cancel.
    EXPECT_EQ(commands, (std::vector<int>{IDC_FULLSCREEN, IDC_DISABLE_SYSMEM_COPY, 1, 2, 1, 2, 2}));
}

TEST_F(DialogInputTest, PaintingShowsTheStatesInTheGamesLook)
{
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(dialog.ClientWidth()) * dialog.ClientHeight(), 0);
    // Widens a 5-6-5 pixel to eight bits per channel, so that 31 in red or blue and 63 in green
    // become 255.
    auto rgbAt = [&](int x, int y) {
        const std::uint16_t p = pixels[static_cast<std::size_t>(y) * dialog.ClientWidth() + x];
        return Rgb{static_cast<std::uint8_t>(((p >> 11) & 31) * 255 / 31), static_cast<std::uint8_t>(((p >> 5) & 63) * 255 / 63),
                   static_cast<std::uint8_t>((p & 31) * 255 / 31)};
    };
    // Ink (navy text, ticks and dots) and the white of the button texts.
    auto countIn = [&](const RECT& r, auto test) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += test(rgbAt(x, y));
        return n;
    };
    auto ink = [](Rgb c) { return c.r < 100 && c.g < 100 && c.b < 110; };
    auto white = [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    // Insets the control to its mark: Enable logging at {48, 154, 228, 170} gives {51, 158, 58,
    // 166}, which keeps the outline out of the ink count.
    auto markOf = [&](int id) {
        const RECT r = dialog.FindControl(id)->rect;
        return RECT{r.left + 3, r.top + 4, r.left + 10, r.bottom - 4};  // inside the box or circle
    };
    auto labelOf = [&](int id) {
        const RECT r = dialog.FindControl(id)->rect;
        return RECT{r.left + 17, r.top, r.right, r.bottom};
    };
    dialog.SetChecked(IDC_ENABLE_LOGGING, true);
    dialog.Paint(pixels.data(), dialog.ClientWidth() * 2);
    // Writes a picture for viewing when the variable names a folder; the checks below don't depend
    // on it.
    if (const char* shots = std::getenv("BRAKKEL_SHOTS")) {
        RasterImage shot;
        shot.Create(dialog.ClientWidth(), dialog.ClientHeight(), 24);
        // Row 0 of the picture is its bottom, so the rows are flipped: y 0 goes to row 235.
        for (int y = 0; y < dialog.ClientHeight(); ++y)
            for (int x = 0; x < dialog.ClientWidth(); ++x)
                shot.SetPixel(x, dialog.ClientHeight() - 1 - y, rgbAt(x, y));
        std::vector<std::uint8_t> png;
        if (shot.EncodePng(png))
            std::ofstream(std::string(shots) + "/startup_options.png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    // Both group boxes start at 11, so (2, 2) is plain dialog face.
    const Rgb face = rgbAt(2, 2);
    EXPECT_GT(face.r, 230) << "the game's cream panel";
    EXPECT_GT(face.r, face.b + 20);
    EXPECT_GT(countIn(markOf(IDC_ENABLE_LOGGING), ink), 10) << "a tick";
    EXPECT_EQ(countIn(markOf(IDC_PRELOAD_ALL_IMAGES), ink), 0);
    EXPECT_GT(countIn(markOf(IDC_WINDOWED), ink), 4) << "a dot";
    EXPECT_EQ(countIn(markOf(IDC_FULLSCREEN), ink), 0);
    for (int id : {IDC_FULLSCREEN, IDC_WINDOWED, IDC_DISABLE_SYSMEM_COPY, IDC_PRELOAD_ALL_IMAGES, IDC_ENABLE_LOGGING})
        EXPECT_GT(countIn(labelOf(id), ink), 20) << "text of " << id;
    for (int id : {IDC_PLAY_GAME, IDC_CANCEL}) {
        const RECT r = dialog.FindControl(id)->rect;
        EXPECT_GT(countIn(RECT{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4}, white), 20) << "white text on button " << id;
    }
}

}  // namespace
