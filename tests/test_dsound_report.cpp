// The sound library's error report.
#include <gtest/gtest.h>

#include "libs/DSndMgr/DSndErr.h"
#include "platform/dsound.h"
#include "platform/trace.h"

#include <string>

namespace {

// Drives ReportDirectSoundError through its global switches and checks both its return value and
// what it puts out. Debug text reaches m_output through the platform's debug sink, while beeps and
// message boxes reach g_shown through a replaceable shell. The switches, the shell and the sink
// outlive a test, so TearDown puts them all back. The sink's lambda captures the fixture and so
// has to be gone before the fixture is.
class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetDebugOutputSink([this](const char* text) { m_output += text; });
    }
    void TearDown() override
    {
        g_bDSoundErrorBeep = 0;
        g_bDSoundErrorDebugText = 0;
        g_bDSoundErrorMessageBox = 0;
        g_bDSoundErrorKeepGoing = 0;
        SetDirectSoundReportShell({});
        platform::SetDebugOutputSink({});
    }
    std::string m_output;
};

struct Shown {
    int beeps = 0;
    std::string text, caption;
};
Shown g_shown;

}  // namespace

TEST_F(Report, WithEverySwitchOffNothingHappens)
{
    EXPECT_EQ(ReportDirectSoundError(kDSndMgrFile, 174, DSERR_BUFFERLOST), 0);
    g_bDSoundErrorKeepGoing = 1;
    EXPECT_EQ(ReportDirectSoundError(kDSndMgrFile, 174, DSERR_BUFFERLOST), 0);
    EXPECT_EQ(m_output, "");
}

TEST_F(Report, DebugTextNamesTheCodeWithItsNumber)
{
    g_bDSoundErrorDebugText = 1;
    struct Case {
        const char* file;
        int line;
        HRESULT result;
        const char* expected;
    };
    // The number in brackets is the low 16 bits of the result: 0x88781234 gives 0x1234, which is
    // 4660. The "file, line n: " part drops out when the file is null or the line is 0.
    const Case cases[] = {
        {"DSNDMGR", 174, DSERR_BUFFERLOST, "DSNDMGR, line 174: DSERR_BUFFERLOST (150) - No message\n"},
        {"DSNDMGR", 9, DSERR_INVALIDPARAM, "DSNDMGR, line 9: DSERR_INVALIDPARAM (87) - No message\n"},
        {"DSNDMGR", 9, DSERR_UNSUPPORTED, "DSNDMGR, line 9: DSERR_UNSUPPORTED (16385) - No message\n"},
        {nullptr, 9, DS_OK, "DS_OK (0) - No error\n"},
        {"DSNDMGR", 0, DSERR_NODRIVER, "DSERR_NODRIVER (120) - No message\n"},
        {"DSNDMGR", 3, static_cast<HRESULT>(0x88781234u), "DSNDMGR, line 3: Unknown Error Code (4660) - Unknown Error Message\n"},
    };
    for (const Case& c : cases) {
        // The sink appends, so each case needs an empty string to compare against.
        m_output.clear();
        ReportDirectSoundError(c.file, c.line, c.result);
        EXPECT_EQ(m_output, c.expected);
    }
}

TEST_F(Report, BeepAndBoxGoThroughTheShell)
{
    g_shown = {};
    DirectSoundReportShell shell;
    shell.beep = [] { ++g_shown.beeps; };
    shell.messageBox = [](const char* text, const char* caption) {
        g_shown.text = text;
        g_shown.caption = caption;
        // The report hands the box's answer back to its caller, so a value other than 0 shows that
        // the box was really asked.
        return 7;
    };
    SetDirectSoundReportShell(shell);
    g_bDSoundErrorBeep = 1;
    EXPECT_EQ(ReportDirectSoundError(kDSndMgrFile, 174, DSERR_BUFFERLOST), 0);  // beeps only
    EXPECT_EQ(g_shown.beeps, 1);
    g_bDSoundErrorMessageBox = 1;
    EXPECT_EQ(ReportDirectSoundError(kDSndMgrFile, 174, DSERR_BUFFERLOST), 7);
    EXPECT_EQ(g_shown.text, "DSNDMGR, line 174\n\nDSERR_BUFFERLOST (150)\n\nNo message");
    EXPECT_EQ(g_shown.caption, "DirectSoundMgr");
    EXPECT_EQ(ReportDirectSoundError(nullptr, 0, DSERR_GENERIC), 7);
    EXPECT_EQ(g_shown.text, "DSERR_GENERIC (16389)\n\nNo message");
    EXPECT_EQ(m_output, "");  // the debug text stays off
}
