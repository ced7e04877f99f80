// Feeds arbitrary bytes to every picture and sound decoder; the first byte picks the decoder,
// so one corpus covers them all. Any crash, overrun or leak the sanitizers see is a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "libs/DDrawMgr/ImageReaders.h"
#include "libs/DDrawMgr/RleFrame.h"
#include "platform/imaging.h"
#include "rez/Decoders.h"
#include "rez/GrmScript.h"

// Called by libFuzzer once per input. The objects it works with are local, so no decoder state
// carries over from one input to the next, and decoders may refuse the data freely: the result is
// 0 either way.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // Gives 0 to 11, so a first byte of 23 selects 11, the Ogg Vorbis case under default.
    const std::uint8_t which = data[0] % 12;
    ++data;
    --size;
    ReaderImage reader;
    switch (which) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: {
        // 0 recognises the format itself; 1 to 6 and 8 are the kit's format codes.
        static const int kFormats[8] = {platform::kImageAny, platform::kImageBmp, platform::kImageGif,
                                        platform::kImageJpeg, platform::kImagePng, platform::kImageTga,
                                        platform::kImagePcx, platform::kImageJpeg2000};
        platform::RasterImage image;
        // Small pictures alone go on to rotating, resampling and encoding, which keeps each run
        // quick.
        if (image.Decode(data, size, kFormats[which]) && image.Width() <= 64 && image.Height() <= 64) {
            image.RotateLeft();
            image.Resample(7, 5);
            std::vector<std::uint8_t> png;
            image.EncodePng(png);
        }
        break;
    }
    case 8:
        DecodePidImage(data, size, reader);
        DecodePcxImage(data, size, reader);
        DecodeBmpImage(data, size, reader);
        break;
    case 9: {
        CRleFrame frame;
        // The same frame is loaded twice, so the second load also exercises replacing earlier
        // contents.
        for (int depth : {8, 16})
            if (frame.Load(data, size, depth) && frame.m_nWidth <= 256 && frame.m_nHeight <= 256) {
                std::vector<std::uint8_t> memory(64 * 64 * 2);
                // Rows are 128 bytes apart at both depths: 64 pixels of 2 bytes fill a row, 8-bit
                // ones use half.
                RleTarget target{memory.data(), 128, 64, 64, depth / 8};
                const RECT all{0, 0, frame.m_nWidth - 1, frame.m_nHeight - 1};
                // Shifted by -3 at the same size, so the blit must clip at the left and top, and
                // frames wider or taller than 67 also at the far edges.
                const RECT at{-3, -3, frame.m_nWidth - 4, frame.m_nHeight - 4};
                frame.BlitTo(at, target, all, true, false, DisplayPixelFormat{});
            }
        break;
    }
    case 10: {
        CGrmScript script;
        platform::RasterImage image;
        script.Run(reinterpret_cast<const char*>(data), size, image, platform::kImageScript, 24);
        break;
    }
    default: {
        WAVEFORMATEX format;
        std::vector<std::uint8_t> pcm;
        DecodeOggVorbis(data, size, format, pcm);
        break;
    }
    }
    return 0;
}
