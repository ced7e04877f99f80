/*
 * Checks how palettes are built from raw RGB bytes, PCX data, bitmap files and resources, and how
 * named palettes are kept on top of them. The manager owns the palettes and counts them; the
 * palette manager reaches it through the host, gives out names and ids, and must give its palettes
 * back on Clear. Sources that are too short have to yield null and leave nothing behind in the
 * count.
 */
#include <gtest/gtest.h>

#include "libs/DDrawMgr/Palettes.h"
#include "platform/resources.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class Host : public CDisplayHost {
public:
    DWORD GetDisplayFlags() const override { return kDisplayWindowed; }
    void SetWindowedFlag(bool) override {}
    HWND GetDisplayWindow() const override { return nullptr; }
    DirectDrawMgr* GetDirectDrawMgr() const override { return manager; }
    CDisplayPages* GetDisplayPages() const override { return pages; }
    void RecordDisplayError(int) override {}
    DirectDrawMgr* manager = nullptr;
    CDisplayPages* pages = nullptr;
};

// Byte i holds i * 7 modulo 256, so neighbouring bytes differ and a wrong offset or channel order
// shows. Byte 37, for example, is 259 - 256 = 3.
std::vector<BYTE> Ramp(size_t size)
{
    std::vector<BYTE> rgb(size);
    for (size_t i = 0; i < size; ++i)
        rgb[i] = static_cast<BYTE>(i * 7);
    return rgb;
}

std::string WriteFile(const char* name, const std::vector<BYTE>& bytes)
{
    std::string path = ::testing::TempDir() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

class Palettes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mgr.Init(nullptr, 0, 0, 0, 0, DDSCL_NORMAL), 1);
        host.manager = &mgr;
    }
    DirectDrawMgr mgr;
    Host host;
};

TEST_F(Palettes, SourcesAreSizeChecked)
{
    const auto rgb = Ramp(800);
    CDirPal* fromRgb = mgr.CreatePaletteFromRgb(rgb.data(), 768, CDirPal::kFlags);
    ASSERT_NE(fromRgb, nullptr);
    EXPECT_EQ(fromRgb->Entries()[1].peRed, 3 * 7);
    EXPECT_EQ(fromRgb->Entries()[1].peBlue, 5 * 7);
    // 256 entries of three bytes need 768, so 767 is one byte short.
    EXPECT_EQ(mgr.CreatePaletteFromRgb(rgb.data(), 767, CDirPal::kFlags), nullptr);
    EXPECT_EQ(mgr.CreatePaletteFromPcx(rgb.data(), 700, CDirPal::kFlags), nullptr);
    // The palette sits at the end of the data: 800 - 768 = 32 bytes are skipped, and entry 0
    // starts with byte 32, value 224.
    CDirPal* fromPcx = mgr.CreatePaletteFromPcx(rgb.data(), 800, CDirPal::kFlags);
    ASSERT_NE(fromPcx, nullptr);
    EXPECT_EQ(fromPcx->Entries()[0].peRed, static_cast<BYTE>(32 * 7));  // the last 768 bytes
    EXPECT_EQ(mgr.PaletteCount(), 2u);
    mgr.DeletePalette(fromPcx);
    EXPECT_EQ(mgr.PaletteCount(), 1u);
}

TEST_F(Palettes, FilesByExtensionAndResourcesOtherwise)
{
    const auto rgb = Ramp(768);
    ASSERT_TRUE(platform::RegisterResource("GAME", "PALETTE", rgb.data(), rgb.size()));
    // Without an extension the name is looked up as a PALETTE resource instead of a file.
    CDirPal* resource = mgr.CreatePaletteFromFile("GAME", CDirPal::kFlags);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->Entries()[2].peGreen, 7 * 7);
    ASSERT_TRUE(platform::RegisterResource("SHORT", "PALETTE", rgb.data(), 700));
    EXPECT_EQ(mgr.CreatePaletteFromFile("SHORT", CDirPal::kFlags), nullptr);
    // Registered resources do not belong to the fixture and would otherwise stay for later tests.
    platform::UnregisterResource("GAME", "PALETTE");
    platform::UnregisterResource("SHORT", "PALETTE");

    EXPECT_NE(mgr.CreatePaletteFromFile(WriteFile("p.pal", rgb).c_str(), CDirPal::kFlags), nullptr);
    // Two headers of 14 and 40 bytes, then 256 entries of four bytes: 1078 in all. The table
    // starts at 54, so entry 1 starts at 58.
    std::vector<BYTE> bmp(14 + 40 + 1024, 0);
    bmp[54 + 4] = 10, bmp[54 + 5] = 20, bmp[54 + 6] = 30;  // entry 1: blue, green, red
    // The mixed case in the name shows that the extension is matched without regard to case.
    CDirPal* fromBmp = mgr.CreatePaletteFromFile(WriteFile("p.Bmp", bmp).c_str(), CDirPal::kFlags);
    ASSERT_NE(fromBmp, nullptr);
    EXPECT_EQ(fromBmp->Entries()[1].peRed, 30);
    EXPECT_EQ(fromBmp->Entries()[1].peBlue, 10);
    // 1000 bytes cut the table off before its end at 1078.
    bmp.resize(1000);
    EXPECT_EQ(mgr.CreatePaletteFromFile(WriteFile("short.bmp", bmp).c_str(), CDirPal::kFlags), nullptr);
    EXPECT_EQ(mgr.CreatePaletteFromFile((::testing::TempDir() + "missing.pcx").c_str(), CDirPal::kFlags), nullptr);
}

TEST_F(Palettes, ManagerKeepsNamedPalettesAndApplyIsANoOpAt16Bits)
{
    CDisplayPages pages(nullptr, &host);
    ASSERT_EQ(pages.Create(800, 600, 0, 0), 1);
    host.pages = &pages;
    CPaletteMgr palettes(nullptr, &host);
    const auto rgb = Ramp(768);
    CPaletteResource* a = palettes.CreateFromRgb(rgb.data(), rgb.size(), "TITLE", 1);
    ASSERT_NE(a, nullptr);
    // Ids count up from 0 in order of creation.
    EXPECT_EQ(a->m_nId, 0);
    EXPECT_EQ(a->m_nFlags & 1, 1);
    CPaletteResource* b = palettes.CreateFromRez(rgb.data(), rgb.size(), "ENTRY", nullptr, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_nId, 1);
    EXPECT_EQ(palettes.Find("ENTRY"), b);
    EXPECT_EQ(palettes.Find("title"), nullptr);  // names keep their case
    EXPECT_EQ(palettes.CreateFromPcxEntry(rgb.data(), rgb.size(), false, "PIC", nullptr, 0), nullptr);
    EXPECT_EQ(palettes.CreateFromRgb(rgb.data(), 100, "BAD", 0), nullptr);
    EXPECT_EQ(a->Apply(), 1);
    // The two refused palettes above left nothing in the manager.
    EXPECT_EQ(mgr.PaletteCount(), 2u);
    palettes.Clear();
    EXPECT_EQ(mgr.PaletteCount(), 0u);
    pages.Release();
}

}  // namespace
