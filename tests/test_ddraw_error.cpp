/*
 * Checks how a failed DirectDraw call is reported: through a beep, a callback, a debug line and a
 * message box, each with its own switch. The fixture replaces the real beep, debug output and box
 * with functions that record into one shared global, so nothing sounds or waits for a click. A
 * test turns on switches, reports an error and compares the record. The last test calls the naming
 * and formatting functions directly, without any switch.
 */
#include <gtest/gtest.h>

#include "libs/DDrawMgr/DDError.h"
#include "platform/win32types.h"

#include <string>
#include <vector>

namespace {

struct Outputs {
    int beeps = 0;
    std::vector<std::string> lines, boxes, captions;
    int callbacks = 0;
    HRESULT lastResult = 0;
    int lastLine = 0;
};
// Global so that the recording lambdas can reach it without capturing anything.
Outputs g_out;

class ErrorReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from an empty record, since the global outlives the single test.
        g_out = {};
        DirectDrawErrorShell shell;
        shell.beep = [] { ++g_out.beeps; };
        shell.debugText = [](const char* text) { g_out.lines.push_back(text); };
        shell.messageBox = [](const char* text, const char* caption) {
            g_out.boxes.push_back(text);
            g_out.captions.push_back(caption);
        };
        SetDirectDrawErrorShell(shell);
    }
    void TearDown() override
    {
        // The switches and the shell are global too, so both go back to their defaults; otherwise
        // one test's callback would still be called in the next.
        DirectDrawErrorReport() = {};
        SetDirectDrawErrorShell({});
    }
};

TEST_F(ErrorReport, SilentWithEverySwitchOff)
{
    ReportDirectDrawError("Dirsurf", 10, DDERR_SURFACELOST);
    EXPECT_EQ(g_out.beeps, 0);
    EXPECT_TRUE(g_out.lines.empty());
    EXPECT_TRUE(g_out.boxes.empty());
}

TEST_F(ErrorReport, EachSwitchDrivesItsOutput)
{
    auto& on = DirectDrawErrorReport();
    on.beep = true;
    // The context pointer comes back unchanged, and the callback uses it to raise the counter in
    // g_out.
    on.callback = [](void* context, const char*, int line, HRESULT result) {
        ++*static_cast<int*>(context);
        g_out.lastLine = line;
        g_out.lastResult = result;
    };
    on.callbackContext = &g_out.callbacks;
    on.debugText = true;
    on.messageBox = true;
    ReportDirectDrawError("Dirsurf", 722, DDERR_SURFACELOST);
    EXPECT_EQ(g_out.beeps, 1);
    EXPECT_EQ(g_out.callbacks, 1);
    EXPECT_EQ(g_out.lastLine, 722);
    EXPECT_EQ(g_out.lastResult, DDERR_SURFACELOST);
    ASSERT_EQ(g_out.lines.size(), 1u);
    EXPECT_EQ(g_out.lines[0], "Dirsurf, line 722: DDERR_SURFACELOST (450) - No message\n");
    ASSERT_EQ(g_out.boxes.size(), 1u);
    EXPECT_EQ(g_out.boxes[0], "Dirsurf, line 722\n\nDDERR_SURFACELOST (450)\n\nNo message");
    EXPECT_EQ(g_out.captions[0], "DirectDrawMgr");
}

TEST_F(ErrorReport, NamesTextsAndForms)
{
    struct Case {
        HRESULT result;
        const char* name;
        // The number shown is the low 16 bits of the result. DDERR_GENERIC is 0x80004005, and
        // 0x4005 is 16389.
        int number;
    } cases[] = {
        {DD_OK, "DD_OK", 0},
        {DDERR_GENERIC, "DDERR_GENERIC", 16389},
        {DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS", 87},
        {DDERR_WASSTILLDRAWING, "DDERR_WASSTILLDRAWING", 540},
        {DDERR_IMPLICITLYCREATED, "DDERR_IMPLICITLYCREATED", 588},
        {DDERR_WRONGMODE, "DDERR_WRONGMODE", 587},
        {DDERR_NOTLOCKED, "Unknown Error Code", 584},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(DirectDrawErrorName(c.result), c.name);
        const std::string line = FormatDirectDrawErrorLine(nullptr, 0, c.result);
        // Position 0 means that the line begins with the error's name: without a file name there
        // is no location in front.
        EXPECT_EQ(line.find(std::string(c.name) + " (" + std::to_string(c.number) + ") - "), 0u);
    }
    EXPECT_STREQ(DirectDrawErrorText(DDERR_NOTLOCKED), "Unknown Error Message");
    EXPECT_STREQ(DirectDrawErrorText(DDERR_GENERIC), "Generic failure");
    EXPECT_EQ(FormatDirectDrawErrorBox("Ddrawmgr", 0, DDERR_INVALIDMODE), "DDERR_INVALIDMODE (120)\n\nNo message");
    EXPECT_EQ(FormatDirectDrawErrorLine("", 5, DDERR_INVALIDMODE), "DDERR_INVALIDMODE (120) - No message\n");
}

}  // namespace
