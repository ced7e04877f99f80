// The desktop file chooser, started as a program of its own (a stand-in zenity on the PATH
// records its arguments), and the player's pictures folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/file_chooser.h"
#include "support/picture_fixtures.h"

namespace {

// Sets an environment variable while it lives.
class EnvVar {
public:
    // Whether the variable existed is kept apart from its value, since unset and empty are
    // different states. The old value is copied before setenv, which may make the pointer from
    // getenv invalid.
    EnvVar(const char* name, const std::string& value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        m_old = old ? old : "";
        setenv(name, value.c_str(), 1);
    }
    ~EnvVar()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

// Gives an empty string when the file cannot be opened.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DesktopChooser : public ::testing::Test {
protected:
    // A zenity that writes one argument a line and answers `output` with `status`.
    void FakeZenity(const std::string& output, int status)
    {
        const std::string script = folder.File("zenity");
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete before it is made executable and run. It needs only what the shell has built
        // in, because the PATH holds nothing else.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << folder.File("args")
                              << "'\nprintf '%s' '" << output << "'\nexit " << status << "\n";
        ::chmod(script.c_str(), 0755);
    }
    platform::FileChooserRequest Request()
    {
        platform::FileChooserRequest request;
        request.title = "Select a Picture File to Add";
        request.filterName = "Picture Files";
        request.patterns = {"*.jpg", "*.JPG"};
        request.startFolder = "/home/player/My Pictures";
        return request;
    }

    fixtures::TempFolder folder;
    // Replaces the whole PATH, so that no installed zenity can be found. It must come after
    // folder, whose path it uses.
    EnvVar path{"PATH", folder.Path()};
};

TEST_F(DesktopChooser, ArgumentsReachZenityWholeAndItsAnswersAreRead)
{
    FakeZenity("/home/player/a b.jpg\n", 0);
    std::string chosen;
    ASSERT_EQ(platform::ChooseFileWithDesktop(Request(), chosen), platform::FileChoice::Chosen);
    // The line end that zenity prints after the name is taken off.
    EXPECT_EQ(chosen, "/home/player/a b.jpg");
    // With one argument to a line, a title or folder split at its spaces would show. The start
    // folder gets a closing slash.
    EXPECT_EQ(ReadText(folder.File("args")), "--file-selection\n"
                                             "--title=Select a Picture File to Add\n"
                                             "--file-filter=Picture Files | *.jpg *.JPG\n"
                                             "--filename=/home/player/My Pictures/\n");

    struct Case {
        const char* output;
        int status;
        platform::FileChoice choice;
    };
    // Status 1 is a cancel, and so is success without a name. Any output is ignored with status
    // 255, which means the chooser could not do its work. The caller's string changes only when a
    // file was chosen.
    for (const Case& c : {Case{"", 1, platform::FileChoice::Cancelled}, Case{"x", 255, platform::FileChoice::Unavailable},
                          Case{"", 0, platform::FileChoice::Cancelled}}) {
        FakeZenity(c.output, c.status);
        chosen = "unchanged";
        EXPECT_EQ(platform::ChooseFileWithDesktop(Request(), chosen), c.choice) << c.status;
        EXPECT_EQ(chosen, "unchanged");
    }
}

TEST_F(DesktopChooser, WithoutZenityOrADisplayTheGamesChooserIsUsed)
{
    std::string chosen;
    // No script has been written yet, so the PATH leads to no zenity at all.
    EXPECT_EQ(platform::ChooseFileWithDesktop(Request(), chosen), platform::FileChoice::Unavailable);
    FakeZenity("", 0);
    EXPECT_FALSE(platform::DesktopFileChooserAvailable()) << "the tests run headless";
}

TEST(PicturesFolder, FromTheUsersFolderListElseHome)
{
    fixtures::TempFolder home;
    // Both variables point into the temporary folder, so the real user's folders play no part in
    // the result.
    EnvVar homeVar("HOME", home.Path());
    EnvVar config("XDG_CONFIG_HOME", home.File("config"));
    EXPECT_EQ(platform::UserPicturesFolder(), home.Path()) << "no list, no Pictures folder";
    ::mkdir(home.File("Pictures").c_str(), 0755);
    EXPECT_EQ(platform::UserPicturesFolder(), home.File("Pictures/"));
    ::mkdir(home.File("config").c_str(), 0755);
    ::mkdir(home.File("Bilder").c_str(), 0755);
    std::ofstream(home.File("config/user-dirs.dirs")) << "# written by xdg-user-dirs-update\n"
                                                       << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // The list wins over the Pictures folder that also exists, and its $HOME is replaced by the
    // home folder.
    EXPECT_EQ(platform::UserPicturesFolder(), home.File("Bilder/"));
}

}  // namespace
