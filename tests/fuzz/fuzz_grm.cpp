// GRM image scripts, run against a small archive that holds one picture of each kind the
// scripts can name (and one damaged picture).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging.h"
#include "rez/GrmScript.h"
#include "rez/RezArchive.h"
#include "rez/RezWriter.h"
#include "support/image_fixtures.h"

namespace {

// Runs the input as an image script twice, for 24-bit and for 8-bit output, each time into a fresh
// target image. The pictures it can refer to come from an archive that is built in memory on the
// first call and kept for all later ones.
CRezArchive& SourceArchive()
{
    static std::vector<std::uint8_t> image;
    static CRezArchive archive;
    if (!archive.IsOpen()) {
        const platform::RasterImage picture = fixtures::MakeTestPicture(5, 3);
        std::vector<std::uint8_t> png, jpg;
        picture.EncodePng(png);
        picture.EncodeJpeg(jpg, 80);
        // Half of a valid PNG: the signature is intact but the data breaks off, which leads
        // scripts into the decoder's failure path.
        const std::vector<std::uint8_t> broken(png.begin(), png.begin() + png.size() / 2);
        CRezWriter writer;
        writer.AddEntry("GRM", "A", REZ_PNG, png);
        writer.AddEntry("GRM", "B", REZ_JPG, jpg);
        writer.AddEntry("GRM", "C", REZ_TGA, fixtures::MakeTga(picture, true, false));
        writer.AddEntry("GRM", "D", REZ_PCX, fixtures::MakePcx(picture, 1));
        writer.AddEntry("GRM", "E", REZ_PNG, broken);
        writer.Write(image);
        // A failure here comes from the fixture, not from the input.
        if (!archive.Open(image.data(), image.size()))
            __builtin_trap();
    }
    return archive;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CGrmScript script(&SourceArchive());
    for (int bits : {24, 8}) {
        platform::RasterImage target;
        script.Run(reinterpret_cast<const char*>(data), size, target, platform::kImageScript, bits);
    }
    return 0;
}
