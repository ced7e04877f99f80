// Run-length PID frames: loaded for an 8- and a 16-bit display, converted, and drawn partly
// outside a small target, mirrored both ways, in every effect mode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "libs/DDrawMgr/RleFrame.h"

namespace {

// Built on the first call and shared by later inputs. Frames are given its address, so it has to
// outlive them.
const CRleEffectTable& Table()
{
    static const CRleEffectTable table = [] {
        CRleEffectTable t;
        t.bytes.assign(256 * 256, 7);
        t.words.assign(16 * 4096, 0x1234);
        return t;
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The options byte comes off the front, so Load sees only the bytes behind it.
    const std::uint8_t options = fuzz::TakeByte(data, size);
    static const std::vector<std::uint16_t> colourMap(65536, 17);
    CRleFrame::SetColourMap(&colourMap);
    const DisplayPixelFormat format{};
    for (int depth : {8, 16}) {
        CRleFrame frame;
        if (!frame.Load(data, size, depth, format) || frame.m_nWidth > 256 || frame.m_nHeight > 256)
            continue;
        if (depth == 16 && (options & 1))
            frame.ConvertTo16(format);
        // The effect runs from 1 to 11: options 18 gives 1 + 9 % 11 = 10.
        frame.SetEffect(1 + (options >> 1) % 11, &Table());
        frame.SetLevel(options);
        std::vector<std::uint8_t> memory(32 * 32 * 2);
        // Rows are 64 bytes apart at both depths, so 8-bit drawing uses half of each row.
        RleTarget target{memory.data(), 64, 32, 32, depth / 8};
        const RECT all{0, 0, frame.m_nWidth - 1, frame.m_nHeight - 1};
        // The rectangles include their right and bottom edges. This one hangs over the left and
        // top, the next starts at 20, 25 and leaves 12 columns and 7 rows inside.
        const RECT shifted{-3, -5, frame.m_nWidth - 4, frame.m_nHeight - 6};
        const RECT far{20, 25, 20 + frame.m_nWidth - 1, 25 + frame.m_nHeight - 1};
        for (bool mirrorX : {false, true})
            for (bool mirrorY : {false, true}) {
                frame.BlitTo(shifted, target, all, mirrorX, mirrorY, format);
                frame.BlitTo(far, target, all, mirrorX, mirrorY, format);
            }
    }
    return 0;
}
