#pragma once
// GRM image scripts: short text recipes that build a 24-bit image out of other archive images
// by drawing, filling, recolouring, mirroring and rotating. One process-wide object is bound
// to the program's archive; it runs whenever an image entry of type GRM is loaded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging.h"

class CRezArchive;

// Results of CGrmScript::Run below zero.
enum GrmResult : int {
    kGrmBadText = -1,         // no text, shorter than 8 bytes, no "GRM " header or no line after it
    kGrmBadVersion = -2,      // header version other than "1.0"
    kGrmLateStart = -3,       // startsize or startimage after the first command
    kGrmNoStart = -4,         // first command other than startsize or startimage
    kGrmStartSizeFailed = -5,
    kGrmStartImageFailed = -6,
    kGrmUnknownCommand = -7,
};

class CGrmScript {
public:
    // Source images larger than this are refused, never cut.
    static constexpr std::size_t kMaxSourceBytes = std::size_t(32) << 20;

    explicit CGrmScript(CRezArchive* archive = nullptr) : m_pArchive(archive) {}
    virtual ~CGrmScript() = default;
    void SetArchive(CRezArchive* archive) { m_pArchive = archive; }
    CRezArchive* GetArchive() const { return m_pArchive; }

    // Runs `length` bytes of script text (no terminator needed) into `target`. Returns the
    // number of commands that did their work, or a GrmResult below zero.
    int Run(const char* text, std::size_t length, platform::RasterImage& target, int formatCode, int bitsPerPixel);

    // The bytes of the archive entry named by a path with an extension ("grm/pieces/blank.png");
    // false when the name is null, there is no archive, the entry is missing or too large.
    // An empty entry gives true and no bytes.
    virtual bool ReadFile(const char* name, std::vector<std::uint8_t>& bytes);

private:
    bool LoadSource(const std::string& name, platform::RasterImage& image);

    CRezArchive* m_pArchive;
};

// The imaging kit's format code for a source name by its last three letters, ignoring case:
// 3 jpg, 4 png, 5 tga, 6 pcx, 8 jp2; 0 for anything else or a name shorter than four.
int GetGrmImageType(const char* name);
