/*
 * Runs the rez command-line tool as a child process and checks its pack, list and cat commands
 * from outside. The fixture gives a test its own temporary folder, and Run passes the arguments
 * through a shell and hands back the exit status with the captured output and error text. The
 * round-trip test also opens the packed archive through CRezArchive, so the tool's listing is held
 * against the library's own traversal. The refusal tests expect a non-zero status and exactly one
 * line on standard error.
 */
#include <gtest/gtest.h>

#include "rez/RezArchive.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The macro must expand to a string literal, because it is joined to the rest of the path at
// compile time.
const std::string kTool = BRAKKEL_TEST_TOOLS_DIR "/rez/rez";

// The status stays -1 when the command did not end in a normal exit, so a comparison with 0 fails
// then too.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps CR, LF and NUL bytes as they are. A file that cannot be opened reads as an
// empty string.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before the
// tool is started on it.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class RezTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep test programs that run side by side out of each
        // other's files.
        m_dir = fs::temp_directory_path() / ("rez_tool_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Arguments are wrapped in single quotes, so backslashes and spaces reach the tool unchanged,
    // but an argument must not itself contain a single quote. The two capture files lie directly
    // in m_dir, outside the tree being packed, and the next call overwrites them.
    Result Run(const std::vector<std::string>& args)
    {
        std::string command = "'" + kTool + "'";
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        const fs::path out = m_dir / "stdout", err = m_dir / "stderr";
        command += " >'" + out.string() + "' 2>'" + err.string() + "'";
        int raw = std::system(command.c_str());
        Result result;
        // std::system returns a wait status, not an exit code, and WEXITSTATUS has a meaning only
        // once WIFEXITED holds.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadText(out);
        result.err = ReadText(err);
        return result;
    }

    fs::path m_dir;
};

// A fixed seed gives the same bytes on each run, so a failure can be repeated.
std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

// Builds the expected listing: a folder's own entries first, grouped by type, then its subfolders
// with a longer prefix. BACK in IMAGES in TITLE becomes "TITLE\IMAGES\BACK JP2 3".
void ListFolder(const CRezFolder* pFolder, const std::string& prefix, std::string& out)
{
    for (CRezTypeGroup* g = pFolder->GetFirstTypeGroup(); g; g = pFolder->GetNextTypeGroup(g))
        for (CRezEntry* e = pFolder->GetFirstEntry(g); e; e = pFolder->GetNextEntry(e))
            out += prefix + e->GetName() + " " + RezTypeName(e->GetType()) + " " + std::to_string(e->GetSize()) + "\n";
    for (CRezFolder* f = pFolder->GetFirstFolder(); f; f = pFolder->GetNextFolder(f))
        ListFolder(f, prefix + f->GetName() + "\\", out);
}

}  // namespace

TEST_F(RezTool, PackListAndCatRoundTripEveryFile)
{
    struct File {
        std::string path;  // below the tree, with '/'
        std::string entry;
        std::string tag;
        std::string bytes;
    };
    // The rows cover a lower-case extension that yields an upper-case tag, one name under two
    // tags, an empty file, and bytes that text mode could alter. The last row gives its length of
    // 4 because the literal starts with a NUL.
    const std::vector<File> files = {
        {"GAME/IMAGES/BUTTONS/OK/FRAME01.png", "GAME\\IMAGES\\BUTTONS\\OK\\FRAME01", "PNG", RandomBytes(5000, 1)},
        {"GAME/IMAGES/BUTTONS/OK/FRAME02.PNG", "GAME\\IMAGES\\BUTTONS\\OK\\FRAME02", "PNG", RandomBytes(17, 2)},
        {"GAME/IMAGES/BUTTONS/OK/FRAME02.grm", "GAME\\IMAGES\\BUTTONS\\OK\\FRAME02", "GRM", "script"},
        {"GAME/SOUNDS/V-SEL.ogg", "GAME\\SOUNDS\\V-SEL", "OGG", RandomBytes(70000, 3)},
        {"TITLE/IMAGES/BACK.jp2", "TITLE\\IMAGES\\BACK", "JP2", RandomBytes(3, 4)},
        {"EMPTY.WAV", "EMPTY", "WAV", ""},
        {"ROOT01.ANI", "ROOT01", "ANI", std::string("\0\r\n\x1a", 4)},
    };
    const fs::path tree = m_dir / "tree";
    for (const File& f : files)
        WriteFile(tree / f.path, f.bytes);
    fs::create_directories(tree / "GAME" / "ANIS");  // an empty folder stays a folder
    const std::string archivePath = (m_dir / "OUT.rez").string();

    Result pack = Run({"pack", tree.string(), archivePath});
    ASSERT_EQ(pack.status, 0) << pack.err;
    EXPECT_EQ(pack.err, "");

    // The listing follows the reader's own order, folders depth first.
    const std::string image = ReadText(archivePath);
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));
    // FindFolder takes the folder levels joined by underscores, so this asks for ANIS inside GAME.
    ASSERT_NE(archive.FindFolder("GAME_ANIS"), nullptr);
    std::string expected;
    ListFolder(archive.GetRootFolder(), "", expected);
    Result list = Run({"list", archivePath});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, expected);

    for (const File& f : files) {
        SCOPED_TRACE(f.path);
        // The closing newline anchors the size, so 17 cannot match the start of a longer number.
        EXPECT_NE(list.out.find(f.entry + " " + f.tag + " " + std::to_string(f.bytes.size()) + "\n"), std::string::npos);
        Result cat = Run({"cat", archivePath, f.entry, f.tag});
        ASSERT_EQ(cat.status, 0) << cat.err;
        EXPECT_TRUE(cat.out == f.bytes);
    }
    // With each file already found, an equal count rules out extra lines, including one for the
    // empty folder.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), static_cast<long>(files.size()));

    // Packing again gives the same bytes.
    const std::string again = (m_dir / "AGAIN.rez").string();
    ASSERT_EQ(Run({"pack", tree.string(), again}).status, 0);
    EXPECT_TRUE(ReadText(again) == image);
}

TEST_F(RezTool, PackRefusesNamesTheReaderCouldNotFind)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
    };
    // The parts add up to 23 + 1 + 23 + 1 + 12 = 60 characters without the extension, while each
    // part stays below the 24 of the case for a single name.
    const std::string longPath = std::string(23, 'A') + "/" + std::string(23, 'B') + "/" + std::string(12, 'C') + ".PNG";
    // In the last case the two files differ just in the extension's case, so both would become
    // FRAME01 with tag PNG.
    const Case cases[] = {
        {"lower-case name", {"frame01.png"}},
        {"underscore", {"FRAME_01.PNG"}},
        {"second dot", {"FRAME.01.PNG"}},
        {"no extension", {"README"}},
        {"extension too long", {"FRAME.PNGXX"}},
        {"lower-case folder", {"images/FRAME01.PNG"}},
        {"name of 24 characters", {std::string(24, 'N') + ".PNG"}},
        {"path of 60 characters", {longPath}},
        {"same name and tag", {"GAME/FRAME01.png", "GAME/FRAME01.PNG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path tree = m_dir / "tree";
        // Without a fresh tree, a bad name left by the previous case could cause the refusal and
        // hide a missing check.
        fs::remove_all(tree);
        fs::create_directories(tree);
        for (const std::string& f : c.files)
            WriteFile(tree / f, "x");
        const fs::path out = m_dir / "OUT.rez";
        Result r = Run({"pack", tree.string(), out.string()});
        EXPECT_NE(r.status, 0);
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a prefix test.
        EXPECT_EQ(r.err.rfind("rez: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(RezTool, FailuresGiveOneLineAndAnErrorStatus)
{
    WriteFile(m_dir / "tree" / "ONE.PNG", "1");
    const std::string archivePath = (m_dir / "OUT.rez").string();
    ASSERT_EQ(Run({"pack", (m_dir / "tree").string(), archivePath}).status, 0);
    WriteFile(m_dir / "NOT.rez", std::string(300, 'x'));
    std::ifstream packed(archivePath, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string whole((std::istreambuf_iterator<char>(packed)), std::istreambuf_iterator<char>());
    WriteFile(m_dir / "CUT.rez", whole.substr(0, whole.size() - 4));

    // The commands go from none at all and an unknown one through unreadable archives to entries
    // that do not match. ONE exists, but under PNG, so asking for OGG must fail as well.
    const std::vector<std::vector<std::string>> commands = {
        {},
        {"unpack", archivePath},
        {"list", (m_dir / "MISSING.rez").string()},
        {"list", (m_dir / "NOT.rez").string()},
        {"list", (m_dir / "CUT.rez").string()},
        {"cat", archivePath, "TWO", "PNG"},
        {"cat", archivePath, "ONE", "OGG"},
        {"cat", archivePath, "ONE", "TOOLONG"},
        {"pack", (m_dir / "MISSING").string(), archivePath},
    };
    for (const auto& args : commands) {
        // The empty command needs its own label, since args[0] and args.back() require at least
        // one element.
        SCOPED_TRACE(args.empty() ? "(none)" : args[0] + " " + args.back());
        Result r = Run(args);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}
