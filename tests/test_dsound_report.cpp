// The sound library's error report.
#include <gtest/gtest.h>

#include "libs/DSndMgr/DSndErr.h"
#include "platform/dsound.h"
#include "platform/trace.h"

#include <string>

namespace {

class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetDebugOutputSink([this](const char* text) { m_output += text; });
    }
    void TearDown() override
    {
        g_bDSoundErrorDebugText = 0;
        g_bDSoundErrorKeepGoing = 0;
        platform::SetDebugOutputSink({});
    }
    std::string m_output;
};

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
    const Case cases[] = {
        {"DSNDMGR", 174, DSERR_BUFFERLOST, "DSNDMGR, line 174: DSERR_BUFFERLOST (150) - No message\n"},
        {"DSNDMGR", 9, DSERR_INVALIDPARAM, "DSNDMGR, line 9: DSERR_INVALIDPARAM (87) - No message\n"},
        {"DSNDMGR", 9, DSERR_UNSUPPORTED, "DSNDMGR, line 9: DSERR_UNSUPPORTED (16385) - No message\n"},
        {nullptr, 9, DS_OK, "DS_OK (0) - No error\n"},
        {"DSNDMGR", 0, DSERR_NODRIVER, "DSERR_NODRIVER (120) - No message\n"},
        {"DSNDMGR", 3, static_cast<HRESULT>(0x88781234u), "DSNDMGR, line 3: Unknown Error Code (4660) - Unknown Error Message\n"},
    };
    for (const Case& c : cases) {
        m_output.clear();
        ReportDirectSoundError(c.file, c.line, c.result);
        EXPECT_EQ(m_output, c.expected);
    }
}
