/*
 * Runs small GRM scripts and compares both the result code and the pixels they leave. Most tests
 * feed text through RunScript into a script object that takes its source pictures from a map, then
 * turn the image into a short string with Picture, so an expected image can be read in the test
 * itself. A run returns the number of commands that did their work, the start command included, or
 * a kGrm code that replaces the count. The last tests go through the decoder and through a real
 * archive built in memory.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "rez/Decoders.h"
#include "rez/GrmScript.h"
#include "rez/RezArchive.h"
#include "rez/RezWriter.h"
#include "support/image_fixtures.h"

using platform::RasterImage;
using platform::Rgb;

namespace {

// A script object whose files come from memory instead of the archive.
class MemoryGrmScript : public CGrmScript {
public:
    // Keys are matched exactly, case included, so a test also proves which name the script's
    // tokenizer handed over.
    std::map<std::string, std::vector<std::uint8_t>> files;
    bool ReadFile(const char* name, std::vector<std::uint8_t>& bytes) override
    {
        // A null name must not reach find, which would build a std::string from it; it takes the
        // same path as an unknown name.
        const auto it = name ? files.find(name) : files.end();
        if (it == files.end())
            return false;
        bytes = it->second;
        return true;
    }
};

// Hands over the length without the terminator, and asks for a 24-bit image tagged as a script
// image.
int RunScript(CGrmScript& script, const std::string& text, RasterImage& image)
{
    return script.Run(text.data(), text.size(), image, platform::kImageScript, 24);
}

// RasterImage counts rows from the bottom, while the scripts and the expected pictures count from
// the top; reading through here keeps the two apart.
Rgb At(const RasterImage& image, int x, int y) { return fixtures::PixelFromTop(image, x, y); }

// One character per pixel from the top row: '.' black, 'M' magenta, 'R' red, 'B' blue,
// 'W' white, '?' anything else.
std::string Picture(const RasterImage& image)
{
    // Rows are joined by slashes, so a black image 3 wide and 2 high reads ".../...".
    std::string s;
    for (int y = 0; y < image.Height(); ++y) {
        if (y)
            s += '/';
        for (int x = 0; x < image.Width(); ++x) {
            const Rgb c = At(image, x, y);
            s += c == Rgb{0, 0, 0}       ? '.'
                 : c == Rgb{255, 0, 255} ? 'M'
                 : c == Rgb{255, 0, 0}   ? 'R'
                 : c == Rgb{0, 0, 255}   ? 'B'
                 : c == Rgb{255, 255, 255} ? 'W'
                                           : '?';
        }
    }
    return s;
}

std::vector<std::uint8_t> Png(const RasterImage& image)
{
    std::vector<std::uint8_t> png;
    image.EncodePng(png);
    return png;
}

// w x h red picture with a white pixel at its top-left.
RasterImage RedWithWhiteCorner(int w, int h)
{
    RasterImage image;
    image.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, {255, 0, 0});
    // Row h - 1 is the top one. The single odd corner shows whether a later draw or mirror moved
    // the picture the right way.
    image.SetPixel(0, h - 1, {255, 255, 255});
    return image;
}

}  // namespace

TEST(GrmScript, ResultCodes)
{
    struct Case {
        const char* text;
        int result;
    };
    // The header must match in name and version and end with a line break, though other words may
    // follow it. Before a start command any other command gives kGrmNoStart, even an unknown one
    // such as blur; after it, an unknown name gives kGrmUnknownCommand instead of the count
    // reached so far. Command names ignore case.
    const Case cases[] = {
        {"GRM 1.0\nstartsize 4 4\nfill 255 0 255 0 0 3 3\n", 2},
        {"GRM 1.0\r\nstartsize 4 4\r\nfill 255 0 255 0 0 3 3", 2},
        {"GRM 1.0 made by hand\n\n   \n# only a comment\nstartsize 2 2 # trailing\n", 1},
        {"GRM 1.0\n", 0},
        {"GRM 1.0\nfill 255 0 255 0 0 3 3\n", kGrmNoStart},
        {"GRM 1.0\nblur 3\n", kGrmNoStart},
        {"GRM 1.0\nstartsize 4 4\nstartsize 4 4\n", kGrmLateStart},
        {"GRM 1.0\nstartsize 4 4\nfill 255 0 255 0 0 3 3\nblur 3\n", kGrmUnknownCommand},
        {"GRM 2.0\nstartsize 4 4\n", kGrmBadVersion},
        {"GRM 1.0", kGrmBadText},
        {"GRM 1.0 no line end", kGrmBadText},
        {"GRX 1.0\nstartsize 4 4\n", kGrmBadText},
        {"", kGrmBadText},
        {"GRM 1.0\nstartsize 4\n", kGrmStartSizeFailed},
        {"GRM 1.0\nstartsize -4 4\n", kGrmStartSizeFailed},
        {"GRM 1.0\nstartsize 100000 100000\n", kGrmStartSizeFailed},
        {"GRM 1.0\nstartimage missing.png\n", kGrmStartImageFailed},
        {"GRM 1.0\nstartimage picture.bmp\n", kGrmStartImageFailed},
        {"GRM 1.0\nstartimage\n", kGrmStartImageFailed},
        // Commands that cannot do their work are not counted.
        {"GRM 1.0\nstartsize 4 4\nfill 1 2\ndraw missing.png 0 0\nflipinregion 0 0\n", 1},
        {"GRM 1.0\nSTARTSIZE 4 4\nFill 1 2 3 0 0 1 1\nMIRROR\n", 3},
    };
    MemoryGrmScript script;
    for (const Case& c : cases) {
        // A fresh image for each row keeps one script's result from standing in for the next
        // one's.
        RasterImage image;
        EXPECT_EQ(RunScript(script, c.text, image), c.result) << c.text;
    }
    RasterImage image;
    EXPECT_EQ(script.Run(nullptr, 10, image, platform::kImageScript, 24), kGrmBadText);
}

TEST(GrmScript, StopsAtTheEndOfTextWithoutATerminator)
{
    // The command runs to the very last byte of the buffer; nothing after it is read.
    const std::string text = "GRM 1.0\nstartsize 3 2\nfill 255 0 255 0 0 9 0";
    // Unlike the string, the vector has no terminator behind its last byte, so a memory checker
    // can notice a read past the end.
    std::vector<char> exact(text.begin(), text.end());
    MemoryGrmScript script;
    RasterImage image;
    EXPECT_EQ(script.Run(exact.data(), exact.size(), image, platform::kImageScript, 24), 2);
    EXPECT_EQ(Picture(image), "MMM/...");
    // Cut before the last number: the fill lacks it and does nothing.
    EXPECT_EQ(script.Run(exact.data(), exact.size() - 2, image, platform::kImageScript, 24), 1);
    // The image still held the magenta row of the first run, so this also proves that startsize
    // clears an image that is used again.
    EXPECT_EQ(Picture(image), ".../...");
}

TEST(GrmScript, StartSizeClearsItsPixels)
{
    MemoryGrmScript script;
    RasterImage image;
    ASSERT_EQ(RunScript(script, "GRM 1.0\nstartsize 3 2\n", image), 1);
    EXPECT_EQ(image.BitsPerPixel(), 24);
    EXPECT_EQ(image.Format(), platform::kImageScript);
    EXPECT_EQ(Picture(image), ".../...");
}

TEST(GrmScript, CommandPixels)
{
    struct Case {
        const char* name;
        const char* commands;  // after "startsize 4 3"
        const char* picture;
    };
    // Fill takes red, green, blue, then left, top, right, bottom with both ends included: "1 0 2
    // 1" covers columns 1 and 2 of rows 0 and 1. Swapped corners are put in order, the area is
    // clipped, and colours are clamped, so 300 -4 999 becomes magenta. The flips and rotations
    // start from one red pixel at the top-left, whose new place tells them apart. A quarter turn
    // makes 4 by 3 into 3 by 4. In the near colour row, the black pixels around the green one turn
    // red and the green one stays.
    const Case cases[] = {
        {"fill", "fill 255 0 255 1 0 2 1", ".MM./.MM./...."},
        {"fill swapped", "fill 255 0 255 2 1 1 0", ".MM./.MM./...."},
        {"fill clipped", "fill 255 0 255 -5 -5 100 100", "MMMM/MMMM/MMMM"},
        {"fill clamps colours", "fill 300 -4 999 0 0 0 0", "M.../..../...."},
        {"edge ring", "fill 255 0 0 0 0 3 2\nsetifcolorandonedge 255 0 0 0 0 255", "BBBB/BRRB/BBBB"},
        {"setifcolor ignores blue", "fill 255 0 77 0 0 0 0\nsetifcolor 255 0 0 0 0 255", "B.../..../...."},
        {"setifnotcolor", "fill 255 0 0 0 0 0 0\nsetifnotcolor 255 0 0 255 255 255", "RWWW/WWWW/WWWW"},
        {"flipinregion", "fill 255 0 0 0 0 0 0\nflipinregion 0 0 1 2", "..../..../R..."},
        {"mirrorinregion", "fill 255 0 0 0 0 0 0\nmirrorinregion 0 0 2 0", "..R./..../...."},
        {"flipx", "fill 255 0 0 0 0 0 0\nflipx", "...R/..../...."},
        {"flipy", "fill 255 0 0 0 0 0 0\nflipy", "..../..../R..."},
        {"rotate180", "fill 255 0 0 0 0 0 0\nrotate180", "..../..../...R"},
        {"rotateright", "fill 255 0 0 0 0 0 0\nrotateright", "..R/.../.../..."},
        {"rotateleft", "fill 255 0 0 0 0 0 0\nrotateleft", ".../.../.../R.."},
        {"near colour", "fill 0 255 0 1 1 1 1\nsetifcolorandnearcolor 0 0 0 0 255 0 255 0 0",
         "RRR./R?R./RRR."},
    };
    MemoryGrmScript script;
    for (const Case& c : cases) {
        RasterImage image;
        const std::string text = std::string("GRM 1.0\nstartsize 4 3\n") + c.commands + "\n";
        // Rows hold one or two commands after startsize, so the count is 2 or 3; the picture below
        // is the exact check.
        ASSERT_GE(RunScript(script, text, image), 2) << c.name;
        EXPECT_EQ(Picture(image), c.picture) << c.name;
    }
}

TEST(GrmScript, EdgeRingLeavesTheInside)
{
    MemoryGrmScript script;
    RasterImage image;
    // All nine pixels have the colour asked for, but only the eight on the image border may
    // change.
    ASSERT_EQ(RunScript(script, "GRM 1.0\nstartsize 3 3\nsetifcolorandonedge 0 0 0 255 0 0\n", image), 2);
    EXPECT_EQ(Picture(image), "RRR/R.R/RRR");
}

TEST(GrmScript, NearColourSkipsTheBottomRowAndSmallImages)
{
    MemoryGrmScript script;
    RasterImage image;
    // A centre in the bottom row changes nothing.
    ASSERT_EQ(RunScript(script,
                        "GRM 1.0\nstartsize 3 3\nfill 0 255 0 1 2 1 2\n"
                        "setifcolorandnearcolor 0 0 0 0 255 0 255 0 0\n",
                        image),
              3);
    EXPECT_EQ(Picture(image), ".../.../.?.");
    // The green pixel is now in the middle row, so the bottom row rule does not explain the
    // result. In an image two wide, no pixel has neighbours on both sides.
    ASSERT_EQ(RunScript(script,
                        "GRM 1.0\nstartsize 2 3\nfill 0 255 0 0 1 0 1\n"
                        "setifcolorandnearcolor 0 0 0 0 255 0 255 0 0\n",
                        image),
              3);
    EXPECT_EQ(Picture(image), "../?./..");
}

TEST(GrmScript, DrawPlacesSourcesAndClipsThem)
{
    MemoryGrmScript script;
    script.files["grm/red.png"] = Png(RedWithWhiteCorner(2, 2));
    RasterImage image;
    ASSERT_EQ(RunScript(script, "GRM 1.0\nstartsize 4 3\ndraw grm/red.png 1 1\n", image), 2);
    EXPECT_EQ(Picture(image), "..../.WR./.RR.");
    // Column -1 cuts off the white corner and row 2 leaves room for the source's top row only, so
    // one red pixel remains.
    ASSERT_EQ(RunScript(script, "GRM 1.0\nstartsize 4 3\ndraw grm/red.png -1 2\n", image), 2);
    EXPECT_EQ(Picture(image), "..../..../R...");
    // Column 4 is just past the right edge. Nothing is drawn, but the source was found, so the
    // command is counted.
    ASSERT_EQ(RunScript(script, "GRM 1.0\nstartsize 4 3\ndraw grm/red.png 4 0\n", image), 2);
    EXPECT_EQ(Picture(image), "..../..../....");
    // The three numbers name the colour to leave out: red is skipped and just the white corner
    // arrives.
    ASSERT_EQ(RunScript(script, "GRM 1.0\nstartsize 4 3\ndrawtrans grm/red.png 0 0 255 0 0\n", image), 2);
    EXPECT_EQ(Picture(image), "W.../..../....");
}

TEST(GrmScript, DrawTenByTenAtRowFive)
{
    RasterImage source;
    source.Create(10, 10, 24);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            source.SetPixel(x, 9 - y, {static_cast<std::uint8_t>(y * 10 + x), 1, 2});
    // Each source pixel carries its own number, row times ten plus column, in red, so a shifted or
    // upside-down copy cannot pass.
    MemoryGrmScript script;
    script.files["src.png"] = Png(source);
    RasterImage image;
    ASSERT_EQ(RunScript(script, "GRM 1.0\nstartsize 10 10\ndraw src.png 0 5\n", image), 2);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The source's top row lands on row 5 and its lower five rows fall off. At (3, 7) the
            // red value is (7 - 5) * 10 + 3 = 23.
            const Rgb expected = y < 5 ? Rgb{} : Rgb{static_cast<std::uint8_t>((y - 5) * 10 + x), 1, 2};
            ASSERT_EQ(At(image, x, y), expected) << x << "," << y;
        }
}

TEST(GrmScript, StartImageCopiesTheSource)
{
    MemoryGrmScript script;
    script.files["a/b.PNG"] = Png(RedWithWhiteCorner(3, 2));
    script.files["bad.png"] = {1, 2, 3};
    RasterImage image;
    // The image takes its size from the source, 3 by 2, and mirror moves the white corner from
    // left to right. Both commands count.
    ASSERT_EQ(RunScript(script, "GRM 1.0\nstartimage a/b.PNG\nmirror\n", image), 2);
    EXPECT_EQ(image.BitsPerPixel(), 24);
    EXPECT_EQ(Picture(image), "RRW/RRR");
    // A source that does not decode fails the script instead of leaving an empty image.
    EXPECT_EQ(RunScript(script, "GRM 1.0\nstartimage bad.png\n", image), kGrmStartImageFailed);
}

TEST(GrmScript, TokensHonourQuotesBackslashesAndComments)
{
    MemoryGrmScript script;
    script.files["a#b.png"] = Png(RedWithWhiteCorner(1, 1));
    script.files["my file.png"] = Png(RedWithWhiteCorner(1, 1));
    script.files["x\\y.png"] = Png(RedWithWhiteCorner(1, 1));
    RasterImage image;
    // After the C++ escapes the script reads a\#b.png: the backslash makes the hash part of the
    // name instead of the start of a comment.
    EXPECT_EQ(RunScript(script, "GRM 1.0\nstartsize 3 1\ndraw a\\#b.png 0 0\n", image), 2);
    EXPECT_EQ(Picture(image), "W..");
    EXPECT_EQ(RunScript(script, "GRM 1.0\nstartsize 3 1\ndraw \"my file.png\" 1 0\n", image), 2);
    EXPECT_EQ(Picture(image), ".W.");
    // Here the script holds two backslashes, which the tokenizer turns into the single one in the
    // map's key.
    EXPECT_EQ(RunScript(script, "GRM 1.0\nstartsize 3 1\ndraw x\\\\y.png 2 0\n", image), 2);
    EXPECT_EQ(Picture(image), "..W");
    // Without a backslash on the line, '#' cuts it: the position is missing.
    EXPECT_EQ(RunScript(script, "GRM 1.0\nstartsize 3 1\ndraw my #file.png 0 0\n", image), 1);
    // Numbers read as the C library does: "2x" is 2, "x" is 0.
    EXPECT_EQ(RunScript(script, "GRM 1.0\nstartsize 3 1\nfill 255 0 255 2x 0 x 0\n", image), 2);
    EXPECT_EQ(Picture(image), "MMM");
}

TEST(GrmScript, LongLinesAreCut)
{
    MemoryGrmScript script;
    RasterImage image;
    // The fill's last number lies beyond 1023 characters: the command lacks it.
    const std::string text = "GRM 1.0\nstartsize 2 2\nfill 255 0 255 0 0 1" + std::string(1100, ' ') + "1\n";
    EXPECT_EQ(RunScript(script, text, image), 1);
}

TEST(GrmScript, ImageTypeByEnding)
{
    EXPECT_EQ(GetGrmImageType("a.jpg"), platform::kImageJpeg);
    EXPECT_EQ(GetGrmImageType("A.PNG"), platform::kImagePng);
    EXPECT_EQ(GetGrmImageType("x.tga"), platform::kImageTga);
    EXPECT_EQ(GetGrmImageType("x.Pcx"), platform::kImagePcx);
    EXPECT_EQ(GetGrmImageType("x.jp2"), platform::kImageJpeg2000);
    EXPECT_EQ(GetGrmImageType("x.bmp"), 0);
    // The ending has to include its dot; the bare word is not a type. Zero stands for no supported
    // type, and null gives it too.
    EXPECT_EQ(GetGrmImageType("png"), 0);
    EXPECT_EQ(GetGrmImageType(nullptr), 0);
}

TEST(GrmScript, DecoderRunsTheScriptIntoATwentyFourBitImage)
{
    MemoryGrmScript script;
    // The decoder works on the script object it is given, so the same reader of sources can serve
    // it.
    CGrmDecoder decoder(script);
    EXPECT_EQ(decoder.GetType(), REZ_GRM);
    EXPECT_STREQ(decoder.GetExtension(), ".GRM");
    const std::string text = "GRM 1.0\nstartsize 2 2\nfill 255 0 255 0 0 0 0\n";
    RasterImage image;
    ASSERT_TRUE(decoder.Decode(image, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(Picture(image), "M./..");
    // Decode reduces the result code to true or false, and the wrong version must give false. The
    // 8 counts the text with its line break but without the terminator.
    EXPECT_FALSE(decoder.Decode(image, reinterpret_cast<const std::uint8_t*>("GRM 2.0\n"), 8));
}

TEST(GrmScript, ReadsItsSourcesFromTheArchive)
{
    CRezWriter writer;
    ASSERT_TRUE(writer.AddEntry("GRM/PIECES", "BLANK", REZ_PNG, Png(RedWithWhiteCorner(2, 1))));
    ASSERT_TRUE(writer.AddEntry("GRM/PIECES", "EMPTY", REZ_PNG, {}));
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(writer.Write(image));
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));

    CGrmScript script(&archive);
    std::vector<std::uint8_t> bytes;
    // The path ignores case, and its ending selects the entry's type: the same name with .jp2 is
    // not found below.
    EXPECT_TRUE(script.ReadFile("grm/pieces/blank.png", bytes));
    EXPECT_FALSE(bytes.empty());
    // Underscores serve as separators as well. An entry of zero length counts as found, and the
    // bytes left from the previous call are cleared.
    EXPECT_TRUE(script.ReadFile("GRM_PIECES_EMPTY.PNG", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(script.ReadFile("grm/pieces/blank.jp2", bytes));
    EXPECT_FALSE(script.ReadFile(nullptr, bytes));
    // A script object made without an archive has nowhere to read from and reports failure.
    EXPECT_FALSE(CGrmScript().ReadFile("grm/pieces/blank.png", bytes));

    RasterImage result;
    // The doubled backslashes become single ones, so the first path uses backslashes and the
    // second underscores for the same entry. The start image is white then red; drawing it again
    // at column 1 puts its white pixel over the red one.
    ASSERT_EQ(RunScript(script, "GRM 1.0\nstartimage grm\\\\pieces\\\\blank.png\ndraw grm_pieces_blank.png 1 0\n", result), 2);
    EXPECT_EQ(Picture(result), "WW");
    // An empty source decodes to nothing: the draw does no work.
    EXPECT_EQ(RunScript(script, "GRM 1.0\nstartsize 2 1\ndraw grm/pieces/empty.png 0 0\n", result), 1);
}
