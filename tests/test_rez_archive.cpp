/*
 * Packs small resource trees with CRezWriter, opens the resulting bytes with CRezArchive and
 * checks lookups, iteration, merging and reading. Trees that the packer will not write are put
 * together from raw records and joined to a valid header by WithHeader. An image is a 168-byte
 * header, then entry data, then folder blocks with the root's block last, and offsets count from
 * the start of the image. Each image is declared before the archive that opens it, so it is
 * destroyed after that archive.
 */
#include <gtest/gtest.h>

#include "platform/resources.h"
#include "platform/trace.h"
#include "rez/GameArchive.h"
#include "rez/RezArchive.h"
#include "rez/RezWriter.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Turns a lookup result into text that can be compared in one step. A null entry gives
// "<missing>", while an entry without data gives an empty string, so the two failures read
// differently. The bytes are copied out before FreeData, because the pointer from GetData belongs
// to the entry's cached copy.
std::string EntryText(CRezEntry* pEntry)
{
    if (!pEntry)
        return "<missing>";
    const std::uint8_t* p = pEntry->GetData();
    std::string text = p ? std::string(reinterpret_cast<const char*>(p), pEntry->GetSize()) : std::string();
    pEntry->FreeData();
    return text;
}

Bytes Pack(CRezWriter& writer)
{
    // A failed write is reported with the writer's own error text, but the test goes on with
    // whatever the image then holds.
    Bytes image;
    EXPECT_TRUE(writer.Write(image)) << writer.GetError();
    return image;
}

// Hand-made archives for what the packer refuses to write (duplicates, damage).
void PutU32(Bytes& out, std::uint32_t v)
{
    // Numbers are stored low byte first: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU32At(Bytes& out, std::size_t at, std::uint32_t v)
{
    // Overwrites four bytes in place without growing the vector, so at + 4 must not be more than
    // its size.
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
Bytes FolderRecord(const std::string& name, std::uint32_t offset, std::uint32_t size)
{
    Bytes r;
    // The leading word tells the record kinds apart: 1 for a folder, 0 for an entry. A folder
    // record is 16 bytes plus the name and its ending zero, so "GOOD" takes 21 bytes.
    PutU32(r, 1);
    PutU32(r, offset);
    PutU32(r, size);
    PutU32(r, 0);
    r.insert(r.end(), name.begin(), name.end());
    r.push_back(0);
    return r;
}
Bytes EntryRecord(const std::string& name, RezType type, std::uint32_t offset, std::uint32_t size,
                  std::uint32_t keys = 0)
{
    // An entry record without keys is seven words, the name and two zero bytes, so "OK" takes 28 +
    // 2 + 2 = 32 bytes. The offset and size are written as given, so a test can point them
    // anywhere.
    Bytes r;
    PutU32(r, 0);
    PutU32(r, offset);
    PutU32(r, size);
    PutU32(r, 0);
    PutU32(r, 10000000);
    PutU32(r, type);
    PutU32(r, keys);
    r.insert(r.end(), name.begin(), name.end());
    r.push_back(0);
    r.push_back(0);  // empty description
    // At most 16 keys are written, whatever count the record states. A test can thus claim over a
    // billion keys without building them.
    for (std::uint32_t i = 0; i < keys && i < 16; ++i)
        PutU32(r, i);
    return r;
}
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A valid header (version 1) followed by `body`; the root block is given by offset and size.
Bytes WithHeader(const Bytes& body, std::uint32_t rootOffset, std::uint32_t rootSize)
{
    // Packing an empty tree supplies valid header bytes; the resize drops what the packer put
    // after them. The root's offset and size, at bytes 131 and 135, are then replaced. The body
    // starts at 168, so callers add that to their own positions.
    CRezWriter empty;
    Bytes image = Pack(empty);
    image.resize(CRezArchive::kHeaderSize);
    PutU32At(image, 131, rootOffset);
    PutU32At(image, 135, rootSize);
    return image + body;
}

// Collects debug output for as long as the object lives. The sink holds a pointer to this object,
// so it must not be moved or copied while capturing. The destructor installs an empty sink instead
// of an earlier one, so captures must not be nested.
class TraceCapture {
public:
    TraceCapture()
    {
        platform::SetDebugOutputSink([this](const char* text) { m_text += text; });
    }
    ~TraceCapture() { platform::SetDebugOutputSink({}); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

CRezWriter PathFixture()
{
    // FRAME01 exists in two folders and FRAME02 only as a JP2, so a lookup that ignores the folder
    // or the type finds the wrong bytes. NAME exists both at the root and in A, which shows which
    // of the two a short folder part leads to.
    CRezWriter w;
    w.AddEntry("GAME\\IMAGES", "FRAME01", REZ_PNG, Text("game frame"));
    w.AddEntry("TITLE\\IMAGES\\BUTTONS\\PLAY", "FRAME01", REZ_PNG, Text("play png"));
    w.AddEntry("TITLE\\IMAGES\\BUTTONS\\PLAY", "FRAME02", REZ_JP2, Text("play jp2"));
    w.AddEntry("V-SEL", "RED01-HITCH", REZ_OGG, Text("hitch"));
    w.AddEntry("", "NAME", REZ_ANI, Text("root name"));
    w.AddEntry("A", "NAME", REZ_ANI, Text("a name"));
    return w;
}

}  // namespace

TEST(RezArchive, PathLookups)
{
    CRezWriter writer = PathFixture();
    Bytes image = Pack(writer);
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));

    struct FolderCase {
        const char* path;
        const char* expectedName;  // null: not found
        const char* expectedParent;
    };
    // Underscore, both slashes and colon all separate parts, and leading, doubled and trailing
    // separators are skipped. A hyphen or a dot belongs to the name, so "V" does not reach V-SEL
    // and "GAME.IMAGES" finds nothing. An empty parent name is the root, and an empty or null path
    // finds no folder.
    const FolderCase folders[] = {
        {"GAME_IMAGES", "IMAGES", "GAME"},  {"\\GAME\\IMAGES", "IMAGES", "GAME"}, {"game/images", "IMAGES", "GAME"},
        {"GAME__IMAGES", "IMAGES", "GAME"}, {"GAME:IMAGES", "IMAGES", "GAME"},    {"GAME_IMAGES_", "IMAGES", "GAME"},
        {"V-SEL", "V-SEL", ""},             {"V", nullptr, nullptr},              {"GAME.IMAGES", nullptr, nullptr},
        {"GAME_SOUNDS", nullptr, nullptr},  {"", nullptr, nullptr},               {nullptr, nullptr, nullptr},
    };
    for (const FolderCase& c : folders) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        CRezFolder* pFolder = archive.FindFolder(c.path);
        if (!c.expectedName) {
            EXPECT_EQ(pFolder, nullptr);
            continue;
        }
        ASSERT_NE(pFolder, nullptr);
        EXPECT_STREQ(pFolder->GetName(), c.expectedName);
        EXPECT_STREQ(pFolder->GetParent()->GetName(), c.expectedParent);
    }

    struct EntryCase {
        const char* path;
        RezType type;  // 0: look up by name with extension
        const char* expected;
    };
    const std::string tooLong(1023, 'A');
    // A type of 0 sends the path to FindEntryByName, which takes the type from the extension in
    // any letter case; other rows pass the type to FindEntry. A wrong type must miss even when the
    // name exists, as with FRAME01 asked for as a JP2.
    const EntryCase entries[] = {
        {"GAME_IMAGES_FRAME01", REZ_PNG, "game frame"},
        {"/game/images/frame01", REZ_PNG, "game frame"},
        {"GAME_IMAGES_FRAME01", REZ_JP2, nullptr},
        {"TITLE_IMAGES_BUTTONS_PLAY_FRAME01.png", 0, "play png"},
        {"TITLE\\IMAGES\\BUTTONS\\PLAY\\FRAME01.PNG", 0, "play png"},
        {"TITLE_IMAGES_BUTTONS_PLAY_FRAME01.jp2", 0, nullptr},
        {"TITLE_IMAGES_BUTTONS_PLAY_FRAME02.Jp2", 0, "play jp2"},
        {"TITLE_IMAGES_BUTTONS_PLAY_FRAME01", 0, nullptr},       // no extension: tag 0
        {"TITLE_IMAGES_BUTTONS_PLAY_FRAME01.PNGXX", 0, nullptr},  // extension too long
        {"V-SEL_RED01-HITCH", REZ_OGG, "hitch"},
        {"V-SEL\\RED01", REZ_OGG, nullptr},
        {"NAME", REZ_ANI, "root name"},
        {"\\NAME", REZ_ANI, "root name"},
        {"A\\NAME", REZ_ANI, "root name"},  // a one-character folder part is not used
        {"A_NAME.ANI", 0, "root name"},
        {"A\\\\NAME", REZ_ANI, "a name"},   // "A\" is two characters long
        {"MISSING_NAME", REZ_ANI, nullptr},
        {tooLong.c_str(), REZ_ANI, nullptr},
        {nullptr, REZ_ANI, nullptr},
    };
    for (const EntryCase& c : entries) {
        // Only the first 60 characters go into the trace, which keeps the 1023-character path
        // readable in a failure message.
        SCOPED_TRACE(c.path ? std::string(c.path).substr(0, 60) : "(null)");
        CRezEntry* pEntry = c.type ? archive.FindEntry(c.path, c.type) : archive.FindEntryByName(c.path);
        if (!c.expected)
            EXPECT_EQ(pEntry, nullptr);
        else
            EXPECT_EQ(EntryText(pEntry), c.expected);
    }
}

TEST(RezArchive, IteratesInHashOrderAndKnowsEachEntrysPlace)
{
    CRezWriter writer;
    // The three FRAME names are equally long and so share a hash bucket, while AB falls into an
    // earlier one. That gives both the order between buckets and the order inside one something to
    // show.
    for (const char* name : {"AB", "FRAME01", "FRAME02", "FRAME03"})
        writer.AddEntry("SET", name, REZ_PNG, Text(name));
    // The same name under a second type must not turn up in the PNG walk below, and it makes the
    // second of the two type groups counted later.
    writer.AddEntry("SET", "FRAME01", REZ_GRM, Text("script"));
    writer.AddFolder("SET\\SUB");
    Bytes image = Pack(writer);
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));
    CRezFolder* pSet = archive.FindFolder("SET");
    ASSERT_NE(pSet, nullptr);

    CRezTypeGroup* pPng = pSet->GetTypeGroup(REZ_PNG);
    ASSERT_NE(pPng, nullptr);
    std::vector<std::string> names;
    for (CRezEntry* p = pSet->GetFirstEntry(pPng); p; p = pSet->GetNextEntry(p)) {
        names.push_back(p->GetName());
        EXPECT_EQ(p->GetType(), REZ_PNG);
        EXPECT_EQ(p->m_pFolder, pSet);
    }
    // Records are packed in name order; each bucket lists its newest first.
    EXPECT_EQ(names, (std::vector<std::string>{"AB", "FRAME03", "FRAME02", "FRAME01"}));

    int groups = 0;
    for (CRezTypeGroup* g = pSet->GetFirstTypeGroup(); g; g = pSet->GetNextTypeGroup(g))
        ++groups;
    EXPECT_EQ(groups, 2);
    ASSERT_NE(pSet->GetFirstFolder(), nullptr);
    EXPECT_STREQ(pSet->GetFirstFolder()->GetName(), "SUB");
    EXPECT_EQ(pSet->GetNextFolder(pSet->GetFirstFolder()), nullptr);
}

TEST(RezArchive, PackedLayoutPutsDataFirstAndTheRootBlockLast)
{
    CRezWriter writer;
    writer.AddEntry("BB", "X", REZ_PNG, Text("xx"));
    writer.AddEntry("", "Y", REZ_PNG, Text("yyy"));
    Bytes image = Pack(writer);
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));
    EXPECT_STREQ(archive.GetTitle(), "Brakkel");
    // The root's own data comes first although BB was added before it: Y takes bytes 168 to 170,
    // so X starts at 171.
    EXPECT_EQ(archive.FindEntry("Y", REZ_PNG)->m_nDataOffset, 168u);
    EXPECT_EQ(archive.FindEntry("BB_X", REZ_PNG)->m_nDataOffset, 171u);
    // The header stores both numbers low byte first. The root block must end exactly where the
    // image ends, and BB's block exactly where the root's begins.
    std::uint32_t rootOffset = image[131] | image[132] << 8 | image[133] << 16 | image[134] << 24;
    std::uint32_t rootSize = image[135] | image[136] << 8 | image[137] << 16 | image[138] << 24;
    EXPECT_EQ(rootOffset + rootSize, image.size());
    EXPECT_EQ(archive.FindFolder("BB")->m_nOffset + archive.FindFolder("BB")->m_nSize, rootOffset);

    CRezWriter again;
    again.AddEntry("", "Y", REZ_PNG, Text("yyy"));
    again.AddEntry("BB", "X", REZ_PNG, Text("xx"));
    EXPECT_EQ(Pack(again), image);  // the same tree packs to the same bytes
}

TEST(RezArchive, DuplicateOnOpenKeepsTheFirst)
{
    const Bytes data = Text("firstsecond");
    // "first" fills bytes 168 to 172 and "second" starts at 173. The second record differs from
    // the first only in letter case, so it counts as a duplicate and is dropped; the third has
    // another type and is kept.
    Bytes root = EntryRecord("DUP", REZ_PNG, 168, 5) + EntryRecord("dup", REZ_PNG, 173, 6) +
                 EntryRecord("DUP", REZ_OGG, 173, 6);
    // The 11 data bytes put the root block at 168 + 11 = 179.
    Bytes image = WithHeader(data + root, 168 + static_cast<std::uint32_t>(data.size()),
                             static_cast<std::uint32_t>(root.size()));
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));
    EXPECT_EQ(EntryText(archive.FindEntry("dup", REZ_PNG)), "first");
    EXPECT_EQ(EntryText(archive.FindEntry("DUP", REZ_OGG)), "second");
}

TEST(RezArchive, MergeReplacesOnlyWhenAsked)
{
    CRezWriter base;
    base.AddEntry("AA", "X", REZ_PNG, Text("old"));
    base.AddEntry("AA", "KEEP", REZ_PNG, Text("kept"));
    Bytes baseImage = Pack(base);
    CRezWriter extra;
    // X clashes with the base, DEEP goes under a folder that the base already has, and BB is a new
    // folder. Only the clash depends on the replace flag; the other two are added either way.
    extra.AddEntry("AA", "X", REZ_PNG, Text("new"));
    extra.AddEntry("AA\\DEEP", "Z", REZ_WAV, Text("deep"));
    extra.AddEntry("BB", "Y", REZ_OGG, Text("added"));
    Bytes extraImage = Pack(extra);

    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace" : "keep");
        // A merge changes the tree, so each pass opens the base again.
        CRezArchive archive;
        ASSERT_TRUE(archive.Open(baseImage.data(), baseImage.size()));
        ASSERT_TRUE(archive.Merge(extraImage.data(), extraImage.size(), replace));
        EXPECT_EQ(EntryText(archive.FindEntry("AA_X", REZ_PNG)), replace ? "new" : "old");
        EXPECT_EQ(EntryText(archive.FindEntry("AA_KEEP", REZ_PNG)), "kept");
        EXPECT_EQ(EntryText(archive.FindEntry("AA_DEEP_Z", REZ_WAV)), "deep");
        EXPECT_EQ(EntryText(archive.FindEntry("BB_Y", REZ_OGG)), "added");
        EXPECT_TRUE(archive.Close());
        // After Close a lookup answers null because there is no tree left.
        EXPECT_EQ(archive.FindFolder("AA"), nullptr);
    }
}

TEST(RezArchive, ResourcesOpenAndMergeByName)
{
    CRezWriter base;
    base.AddEntry("", "ONE", REZ_PNG, Text("1"));
    Bytes baseImage = Pack(base);
    CRezWriter extra;
    extra.AddEntry("", "TWO", REZ_PNG, Text("2"));
    Bytes extraImage = Pack(extra);
    // OpenGameArchive looks for a resource under this fixed name, so the test registers its own
    // image there.
    ASSERT_TRUE(platform::RegisterResource("BRAKKEL", "REZFILE", baseImage.data(), baseImage.size()));
    ASSERT_TRUE(platform::RegisterResource("EXTRA", "REZFILE", extraImage.data(), extraImage.size()));

    CRezArchive archive;
    EXPECT_TRUE(OpenGameArchive(archive));
    // Resource names match in any letter case: "extra" finds the image registered as "EXTRA".
    EXPECT_TRUE(archive.MergeResource("extra", false));
    EXPECT_EQ(EntryText(archive.FindEntry("ONE", REZ_PNG)), "1");
    EXPECT_EQ(EntryText(archive.FindEntry("TWO", REZ_PNG)), "2");
    EXPECT_FALSE(archive.MergeResource("MISSING", false));
    EXPECT_FALSE(archive.OpenResource(nullptr));
    archive.Close();

    // The archive is closed before its images are unregistered. Removing the names also makes the
    // next open fail, which the trace check needs, and leaves nothing registered for later tests.
    platform::UnregisterResource("BRAKKEL", "REZFILE");
    platform::UnregisterResource("EXTRA", "REZFILE");
    TraceCapture trace;
    EXPECT_FALSE(OpenGameArchive(archive));
    EXPECT_NE(trace.Text().find("ERROR - Can't open rez file: BRAKKEL\n"), std::string::npos);
}

TEST(RezEntry, ReadAndGetDataAtTheEdges)
{
    CRezWriter writer;
    writer.AddEntry("", "TEN", REZ_WAV, Text("0123456789"));
    writer.AddEntry("", "EMPTY", REZ_WAV, {});
    Bytes image = Pack(writer);
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));
    CRezEntry* pTen = archive.FindEntry("TEN", REZ_WAV);
    ASSERT_NE(pTen, nullptr);

    // Read must give the same answers whether it goes through the source or copies from the cached
    // bytes, so the same steps run once before GetData and once after it.
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached copy" : "through the source");
        const std::uint8_t* pData = cached ? pTen->GetData() : nullptr;
        char buf[32] = {};
        // A request longer than the entry is cut to what is left: 100 becomes 10, and further down
        // 4 bytes from position 8 become 2.
        EXPECT_EQ(pTen->Read(buf, 100, 0), 10u);
        EXPECT_EQ(std::string(buf, 10), "0123456789");
        // A position of -1 goes on from where the last read ended. Here that is the end of the
        // entry, so nothing comes back.
        EXPECT_EQ(pTen->Read(buf, 100, -1), 0u);
        EXPECT_EQ(pTen->Read(buf, 4, 8), 2u);
        EXPECT_EQ(std::string(buf, 2), "89");
        EXPECT_EQ(pTen->Read(buf, 3, 2), 3u);
        // The read before this took bytes 2 to 4 and left the position at 5, so this one gives
        // "567".
        EXPECT_EQ(pTen->Read(buf, 3, -1), 3u);
        EXPECT_EQ(std::string(buf, 3), "567");
        // Positions past the end give nothing, and leave nothing to read after them.
        EXPECT_EQ(pTen->Read(buf, 4, 11), 0u);
        EXPECT_EQ(pTen->Read(buf, 4, -1), 0u);
        // The position is wider than 32 bits: cut down to 32, this value would turn into -1 and
        // mean "go on from here". The next line checks that other negative positions are refused.
        EXPECT_EQ(pTen->Read(buf, 4, 0xFFFFFFFFll), 0u);
        EXPECT_EQ(pTen->Read(buf, 4, -2), 0u);
        EXPECT_EQ(pTen->Read(nullptr, 4, 0), 0u);
        if (cached) {
            EXPECT_EQ(pTen->GetData(), pData);  // one cached copy until FreeData
            EXPECT_TRUE(pTen->FreeData());
        }
    }
    CRezEntry* pEmpty = archive.FindEntry("EMPTY", REZ_WAV);
    ASSERT_NE(pEmpty, nullptr);
    // An empty entry is found by name but has no bytes to point at, so callers of GetData must
    // expect null for an entry that exists.
    EXPECT_EQ(pEmpty->GetData(), nullptr);
    char c;
    EXPECT_EQ(pEmpty->Read(&c, 1, 0), 0u);
}

TEST(RezArchive, DamagedHeadersDoNotOpen)
{
    CRezWriter writer;
    writer.AddEntry("AA", "X", REZ_PNG, Text("x"));
    const Bytes good = Pack(writer);
    // The merge below gets this undamaged image, so its failure can only come from the archive
    // having no tree.
    const Bytes extra = good;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // Each case changes a fresh copy of a valid image. Bytes 0, 63 and 126 sample the fixed text
    // before the version word at 127, and 167 bytes is one short of a whole header.
    const Case cases[] = {
        {"byte 0", [](Bytes& b) { b[0] = 'R'; }},
        {"byte 63", [](Bytes& b) { b[63] = ' '; }},
        {"byte 126", [](Bytes& b) { b[126] = 0; }},
        {"version 2", [](Bytes& b) { PutU32At(b, 127, 2); }},
        {"shorter than the header", [](Bytes& b) { b.resize(167); }},
        {"empty", [](Bytes& b) { b.clear(); }},
        // The root block is packed last: a cut file has no root to read.
        {"cut before the end of the root", [](Bytes& b) { b.pop_back(); }},
        {"root beyond the end", [](Bytes& b) { PutU32At(b, 131, static_cast<std::uint32_t>(b.size())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = good;
        c.damage(image);
        TraceCapture trace;
        CRezArchive archive;
        EXPECT_FALSE(archive.Open(image.data(), image.size()));
        EXPECT_EQ(archive.GetRootFolder(), nullptr);
        EXPECT_EQ(archive.FindEntry("AA_X", REZ_PNG), nullptr);
        EXPECT_EQ(archive.FindFolder("AA"), nullptr);
        // A merge has no tree to go into.
        EXPECT_FALSE(archive.Merge(extra.data(), extra.size(), true));
        EXPECT_EQ(archive.FindEntry("AA_X", REZ_PNG), nullptr);
        // Closing succeeds even though the open failed.
        EXPECT_TRUE(archive.Close());
        EXPECT_FALSE(trace.Text().empty());
    }
}

// Root: folder GOOD (one sound) and folder BAD, whose block each case damages.
TEST(RezArchive, DamagedBlocksAreSkippedAndTheRestStaysUsable)
{
    const Bytes payload = Text("PAYLOAD");
    // The 7 payload bytes start right after the header, so the good block begins at 175 and, being
    // 32 bytes long, ends where the bad block begins, at 207.
    const std::uint32_t dataAt = 168;
    const Bytes goodBlock = EntryRecord("OK", REZ_OGG, dataAt, 7);
    const std::uint32_t goodAt = dataAt + 7;
    const std::uint32_t badAt = goodAt + static_cast<std::uint32_t>(goodBlock.size());

    struct Layout {
        std::uint32_t badAt = 0, badSize = 0, rootAt = 0, rootSize = 0;
    };
    // The block is built by a function of the layout, because some cases need a folder record that
    // names the position and size of its own block or of the root's.
    struct Case {
        const char* what;
        std::function<Bytes(const Layout&)> badBlock;
        std::uint32_t badOffset = 0;  // 0: where the block lies
        std::uint32_t badSize = 0;    // 0: the block's size
        const char* survivor = nullptr;  // an entry of BAD that must still be found
    };
    // A valid record stands in front of the damage, covering the first 4 payload bytes, "PAYL". It
    // shows whether one bad record costs the folder the good ones as well.
    const Bytes fine = EntryRecord("FINE", REZ_PNG, dataAt, 4);
    // Drops n bytes from the end. One byte removes the ending zero of a folder name or of an empty
    // description; two bytes also remove the zero after an entry's name.
    auto cut = [](Bytes b, std::size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    // Two cases look valid if added up in 32 bits. The range 0xFFFFFFF0 + 0x20 wraps to 0x10,
    // which lies inside the image, and 0x40000001 keys of 4 bytes wrap to 4 bytes, which fit in
    // the block. Cases with a survivor have readable records and only refuse to follow a folder;
    // the others lose the whole block.
    const Case cases[] = {
        {"entry data past the end", [&](const Layout&) { return fine + EntryRecord("X", REZ_PNG, 100000, 4); }},
        {"entry range wraps", [&](const Layout&) { return fine + EntryRecord("X", REZ_PNG, 0xFFFFFFF0u, 0x20); }},
        {"folder name runs past the block", [&](const Layout&) { return fine + cut(FolderRecord("NAME", 0, 0), 1); }},
        {"entry name runs past the block",
         [&](const Layout&) { return fine + cut(EntryRecord("NAME", REZ_PNG, dataAt, 1), 2); }},
        {"description runs past the block",
         [&](const Layout&) { return fine + cut(EntryRecord("NAME", REZ_PNG, dataAt, 1), 1); }},
        {"keys run past the block", [&](const Layout&) { return fine + EntryRecord("K", REZ_PNG, dataAt, 1, 0x40000001); }},
        {"record cut short", [&](const Layout&) { return fine + Bytes{0, 0, 0}; }},
        {"block offset past the end", [&](const Layout&) { return fine; }, 0xFFFFFF00u, 64},
        {"block size past the end", [&](const Layout&) { return fine; }, 0, 0x7FFFFFFF},
        {"folder points at the root's block",
         [&](const Layout& l) { return fine + FolderRecord("LOOP", l.rootAt, l.rootSize); }, 0, 0, "FINE"},
        {"folder points at its own block",
         [&](const Layout& l) { return fine + FolderRecord("LOOP", l.badAt, l.badSize); }, 0, 0, "FINE"},
        {"two folders share one block",
         [&](const Layout& l) {
             // Both folders name the block they stand in, so following them would lead back to the
             // same two records at each level.
             return fine + FolderRecord("ONE", l.badAt, l.badSize) + FolderRecord("TWO", l.badAt, l.badSize);
         },
         0, 0, "FINE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Record lengths do not depend on the numbers in them: build once to learn the
        // block's size, then again with the real layout.
        const std::uint32_t rootSize =
            static_cast<std::uint32_t>(FolderRecord("GOOD", 0, 0).size() + FolderRecord("BAD", 0, 0).size());
        const std::uint32_t badSize = static_cast<std::uint32_t>(c.badBlock(Layout{}).size());
        const Layout layout{badAt, badSize, badAt + badSize, rootSize};
        const Bytes bad = c.badBlock(layout);
        // The record for BAD can state another offset or size while the block itself stays in
        // place, so the rest of the image is still laid out correctly.
        Bytes root = FolderRecord("GOOD", goodAt, static_cast<std::uint32_t>(goodBlock.size())) +
                     FolderRecord("BAD", c.badOffset ? c.badOffset : badAt, c.badSize ? c.badSize : badSize);
        ASSERT_EQ(root.size(), rootSize);
        Bytes image = WithHeader(payload + goodBlock + bad + root, layout.rootAt, rootSize);

        TraceCapture trace;
        CRezArchive archive;
        // Damage below the root must not fail the open: GOOD stays readable and BAD itself is
        // still listed.
        ASSERT_TRUE(archive.Open(image.data(), image.size()));
        EXPECT_EQ(EntryText(archive.FindEntry("GOOD_OK", REZ_OGG)), "PAYLOAD");
        ASSERT_NE(archive.FindFolder("BAD"), nullptr);
        // Without a survivor BAD must hold no entries, not even FINE, which stood before the
        // damage: a block is taken whole or left out.
        if (c.survivor)
            EXPECT_EQ(EntryText(archive.FindEntry((std::string("BAD_") + c.survivor).c_str(), REZ_PNG)), "PAYL");
        else
            EXPECT_EQ(archive.FindFolder("BAD")->GetFirstTypeGroup(), nullptr);
        // A folder that points back must not bring in the contents of the block it names, or the
        // tree would repeat itself.
        EXPECT_EQ(archive.FindFolder("BAD_LOOP_GOOD"), nullptr);
        EXPECT_EQ(archive.FindFolder("BAD_LOOP_LOOP"), nullptr);
        EXPECT_EQ(archive.FindFolder("BAD_ONE_ONE"), nullptr);
        EXPECT_EQ(archive.FindFolder("BAD_TWO_ONE"), nullptr);
        EXPECT_NE(trace.Text().find("rez:"), std::string::npos);
        archive.Close();
    }
}

TEST(RezArchive, DeepFolderChainsAreCut)
{
    // Each folder's block holds one folder record pointing at the next block: 40 levels.
    const int levels = 40;
    Bytes body;
    std::uint32_t nextAt = 0, nextSize = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks;
    for (int i = 0; i < levels; ++i) {
        // The chain is built from the inside out: the first block holds the leaf entry, and each
        // later one a folder "D" that points at the block before it.
        Bytes block = i == 0 ? EntryRecord("LEAF", REZ_PNG, 168, 0) : FolderRecord("D", nextAt, nextSize);
        nextAt = 168 + static_cast<std::uint32_t>(body.size());
        nextSize = static_cast<std::uint32_t>(block.size());
        body = body + block;
    }
    // After the loop nextAt and nextSize describe the last block built, which is the outermost and
    // so becomes the root. 40 blocks give 39 nested folders.
    Bytes image = WithHeader(body, nextAt, nextSize);
    TraceCapture trace;
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));
    // The path names exactly kMaxFolderDepth folders and must still resolve; two levels further
    // down must be gone, with a trace saying why.
    std::string path = "D";
    for (int i = 1; i < CRezArchive::kMaxFolderDepth; ++i)
        path += "_D";
    EXPECT_NE(archive.FindFolder(path.c_str()), nullptr);
    EXPECT_EQ(archive.FindFolder((path + "_D_D").c_str()), nullptr);
    EXPECT_NE(trace.Text().find("deeper"), std::string::npos);
}

namespace {
// Visits every folder and entry and reads every entry's bytes.
std::size_t WalkEverything(const CRezFolder* pFolder)
{
    // The total adds up first bytes, sizes and read counts so that the data is really touched;
    // callers do not check its value.
    std::size_t total = 0;
    for (CRezTypeGroup* g = pFolder->GetFirstTypeGroup(); g; g = pFolder->GetNextTypeGroup(g)) {
        for (CRezEntry* e = pFolder->GetFirstEntry(g); e; e = pFolder->GetNextEntry(e)) {
            if (const std::uint8_t* p = e->GetData())
                total += p[0] + e->GetSize();
            // Freeing the cached copy first makes the read below go through the source, so both
            // ways to the data are used.
            e->FreeData();
            char buf[8];
            total += e->Read(buf, sizeof buf, 1);
        }
    }
    for (CRezFolder* f = pFolder->GetFirstFolder(); f; f = pFolder->GetNextFolder(f))
        total += WalkEverything(f);
    return total;
}
}  // namespace

TEST(RezArchive, SurvivesEveryByteOfAnArchiveBeingChanged)
{
    CRezWriter writer;
    writer.AddEntry("GAME\\IMAGES\\OK", "FRAME01", REZ_PNG, Text("one"));
    writer.AddEntry("GAME\\IMAGES\\OK", "FRAME02", REZ_PNG, Text("two"));
    writer.AddEntry("GAME\\SOUNDS", "CLICK", REZ_OGG, Text("click"));
    writer.AddEntry("", "ROOT", REZ_ANI, {});
    const Bytes good = Pack(writer);
    // Damaged images produce a trace; capturing it keeps it out of the test output.
    TraceCapture quiet;
    // Each byte of the image is set in turn to 0x00, 0x01 and 0xFF. Opening may succeed or fail,
    // and nothing is asserted: the test fails by crashing or hanging, so it tells most under a
    // memory checker.
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x01}, std::uint8_t{0xFF}}) {
            Bytes image = good;
            image[i] = value;
            CRezArchive archive;
            if (archive.Open(image.data(), image.size()) && archive.GetRootFolder())
                WalkEverything(archive.GetRootFolder());
            // The same damaged image is also merged over an intact tree with replacing on, so that
            // its records have to meet existing folders and entries.
            CRezArchive merged;
            if (merged.Open(good.data(), good.size()) && merged.Merge(image.data(), image.size(), true))
                WalkEverything(merged.GetRootFolder());
        }
    }
}

TEST(RezWriter, RefusesWhatTheReaderCouldNotFind)
{
    const Bytes data = Text("x");
    struct Case {
        const char* folder;
        const char* name;
    };
    // One character over the longest part allowed: names of 23 are accepted further down.
    const std::string longName(24, 'N');
    // Each part is short enough alone, but the folder path is already 59 characters, and a
    // separator and "N" make 61.
    const std::string longPath = std::string(23, 'A') + "\\" + std::string(23, 'B') + "\\" + std::string(11, 'C');
    // An underscore in a name would be read as a separator and a dot as the start of an extension,
    // so such entries could not be looked up. Lower case, spaces, empty names and empty folder
    // parts are refused too.
    const Case cases[] = {
        {"", "lower"},     {"", "UNDER_SCORE"}, {"", "DOT.TED"}, {"", ""},           {"", longName.c_str()},
        {"low", "NAME"},   {"A\\\\B", "NAME"},  {"SP ACE", "N"}, {longPath.c_str(), "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " / " + c.name);
        // A new writer per case means that the error text can only come from this call.
        CRezWriter writer;
        EXPECT_FALSE(writer.AddEntry(c.folder, c.name, REZ_PNG, data));
        EXPECT_FALSE(writer.GetError().empty());
    }
    CRezWriter writer;
    // The longest path tried here: 23 + 1 + 23 + 1 + 11 = 59 characters with its separators.
    EXPECT_TRUE(writer.AddEntry(std::string(23, 'A') + "\\" + std::string(23, 'B'), std::string(11, 'C'), REZ_PNG, data));
    EXPECT_TRUE(writer.AddEntry("A", "SAME", REZ_PNG, data));
    // Name and type together identify an entry, so SAME may exist once per type. Type 0 is refused
    // because lookups use it for a path without an extension.
    EXPECT_TRUE(writer.AddEntry("A", "SAME", REZ_OGG, data));
    EXPECT_FALSE(writer.AddEntry("A", "SAME", REZ_PNG, data));
    EXPECT_FALSE(writer.AddEntry("A", "TYPELESS", 0, data));
}
