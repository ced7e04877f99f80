/*
 * Runs the decode command line tool as a child process and judges it by what it leaves behind: the
 * exit status, the text on stderr and the output file. Each test writes its input bytes into a
 * directory of its own, builds a quoted argument string and passes it to Run, which goes through
 * the shell. Good input is checked by reading the output file back and comparing pixels or header
 * bytes. Bad input is checked by status and message, and by the output file not existing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/imaging.h"
#include "rez/RezWriter.h"
#include "support/image_fixtures.h"
#include "support/ogg_fixtures.h"

namespace fs = std::filesystem;
using fixtures::Bytes;

namespace {

const std::string kTool = BRAKKEL_TEST_TOOLS_DIR "/decode/decode";

class DecodeTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep directories apart when several tests run at the
        // same time in separate processes.
        m_dir = fs::temp_directory_path() / ("decode_tool_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so leftovers of an earlier run are cleared first; a
        // directory that does not exist is no error here.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Write(const std::string& name, const Bytes& bytes)
    {
        const fs::path path = m_dir / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the tool opens the path.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    Bytes Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A file that could not be opened gives empty Bytes, which the callers' size and decode
        // checks then catch.
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The tool's exit status; its error text in m_err.
    int Run(const std::string& args)
    {
        const fs::path err = m_dir / "stderr";
        // The tool's own path is quoted here, but args must arrive already quoted. Each run
        // overwrites the same stderr file, so m_err describes the latest run only.
        const int status = std::system(("'" + kTool + "' " + args + " >/dev/null 2>'" + err.string() + "'").c_str());
        std::ifstream in(err);
        m_err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A shell that did not exit normally gives -1, which matches none of the statuses 0, 1 and
        // 2 that the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path m_dir;
    std::string m_err;
};

}  // namespace

TEST_F(DecodeTool, WritesEveryPictureFormatAsTwentyFourBitPng)
{
    const platform::RasterImage picture = fixtures::MakeTestPicture(6, 4);
    Bytes png, jpeg, jp2;
    ASSERT_TRUE(picture.EncodePng(png));
    ASSERT_TRUE(picture.EncodeJpeg2000(jp2));
    struct Case {
        std::string name;
        Bytes file;
    };
    // The BMP fixture is given only a size, not the picture, so it has to paint the same pixels as
    // MakeTestPicture for the comparison below to hold.
    const Case cases[] = {
        {"a.png", png},
        {"a.jp2", jp2},
        {"a.tga", fixtures::MakeTga(picture, true, false)},
        {"a.pcx", fixtures::MakePcx(picture, 3)},
        {"a.bmp", fixtures::MakeBmp(6, 4, 24)},
    };
    for (const Case& c : cases) {
        // The suffix is added to the whole name, so a.png becomes a.png.png and the tool never
        // writes over its input.
        const fs::path in = Write(c.name, c.file), out = m_dir / (c.name + ".png");
        ASSERT_EQ(Run("image '" + in.string() + "' '" + out.string() + "'"), 0) << c.name << ": " << m_err;
        const Bytes written = Read(out);
        platform::RasterImage back;
        ASSERT_TRUE(back.Decode(written.data(), written.size(), platform::kImagePng)) << c.name;
        EXPECT_EQ(back.BitsPerPixel(), 24);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(back.GetPixel(x, y), picture.GetPixel(x, y)) << c.name;
    }

    // A script reads its sources from the archive given.
    CRezWriter writer;
    // The entry is stored as SRC and PIC while the script asks for src/pic.png, so the lookup has
    // to ignore case and match the extension to the entry type.
    ASSERT_TRUE(writer.AddEntry("SRC", "PIC", REZ_PNG, png));
    Bytes archive;
    ASSERT_TRUE(writer.Write(archive));
    const std::string script = "GRM 1.0\nstartimage src/pic.png\nmirror\n";
    const fs::path rez = Write("game.rez", archive);
    const fs::path grm = Write("a.grm", Bytes(script.begin(), script.end()));
    const fs::path out = m_dir / "grm.png";
    ASSERT_EQ(Run("image '" + grm.string() + "' '" + out.string() + "' '" + rez.string() + "'"), 0) << m_err;
    const Bytes written = Read(out);
    platform::RasterImage back;
    ASSERT_TRUE(back.Decode(written.data(), written.size(), platform::kImagePng));
    // Mirroring a picture 6 wide puts source column 6 - 1 - 0 = 5 into column 0.
    EXPECT_EQ(back.GetPixel(0, 0), picture.GetPixel(5, 0));
    EXPECT_NE(Run("image '" + grm.string() + "' '" + out.string() + "'"), 0);  // no archive: no source
}

TEST_F(DecodeTool, WritesOggVorbisAsPcmWave)
{
    // 3000 frames of 2 channels at 2 bytes a sample make 12000 bytes, the value ORIGSIZE states.
    const Bytes ogg = fixtures::MakeOgg(2, 22050, 3000, {"ORIGSIZE=12000"});
    const fs::path in = Write("a.ogg", ogg), out = m_dir / "a.wav";
    ASSERT_EQ(Run("sound '" + in.string() + "' '" + out.string() + "'"), 0) << m_err;
    const Bytes wav = Read(out);
    // The 44 bytes are the RIFF header (12), the fmt chunk (24) and the data chunk's header (8).
    ASSERT_EQ(wav.size(), 44u + 12000u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(wav[22], 2);                        // channels
    // The rate is a little-endian field of four bytes; 22050 fits in the lower two, so those are
    // enough.
    EXPECT_EQ(wav[24] | (wav[25] << 8), 22050);   // rate
    EXPECT_EQ(wav[34], 16);                       // bits
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
}

TEST_F(DecodeTool, BadInputExitsWithAMessage)
{
    const fs::path junk = Write("junk.png", Bytes(300, 0x33));
    // This stream is proper Ogg but has no ORIGSIZE comment, so it must fail for that reason and
    // not as junk.
    const fs::path noSize = Write("nosize.ogg", fixtures::MakeOgg(1, 8000, 500, {}));
    const std::string out = (m_dir / "out").string();
    EXPECT_EQ(Run("image '" + junk.string() + "' '" + out + "'"), 1);
    EXPECT_FALSE(m_err.empty());
    EXPECT_EQ(Run("sound '" + junk.string() + "' '" + out + "'"), 1);
    EXPECT_NE(m_err.find("Ogg"), std::string::npos);
    EXPECT_EQ(Run("sound '" + noSize.string() + "' '" + out + "'"), 1);
    EXPECT_NE(m_err.find("ORIGSIZE"), std::string::npos);
    EXPECT_EQ(Run("image '" + (m_dir / "missing.png").string() + "' '" + out + "'"), 1);
    // An unknown mode word is a usage error with status 2, apart from status 1 for input that
    // cannot be decoded.
    EXPECT_EQ(Run("picture a b"), 2);
    // The failing decodes above all named this same path, so one check shows that none of them
    // left a file.
    EXPECT_FALSE(fs::exists(out));
}
