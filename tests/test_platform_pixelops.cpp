// The row kernels, which run as vector code, against plain per-pixel loops: every length that
// leaves a vector tail, from every start within a vector, keyed pixels mixed in.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/pixelops.h"

namespace {

namespace px = platform::pixels;
// Keyed copies skip source pixels of this value and leave the target pixel as it was.
constexpr std::uint16_t kKey = 0xF81F;

// Pixels of every kind: about one in three is the key.
std::vector<std::uint16_t> Row(int count, unsigned seed)
{
    std::vector<std::uint16_t> row(static_cast<size_t>(count));
    for (auto& p : row) {
        // The sequence depends on the seed alone, so a failing offset and count fail again in the
        // next run. Unsigned overflow wraps, which the generator relies on.
        seed = seed * 1103515245u + 12345u;
        p = (seed >> 9) % 3 == 0 ? kKey : static_cast<std::uint16_t>(seed >> 13);
    }
    return row;
}

TEST(PixelKernels, CopiesMatchThePlainLoopsAtEveryLengthAndStart)
{
    // Sixteen starts of two bytes each step through a 32-byte span, and the lengths run from an
    // empty row to 70 pixels.
    for (int offset = 0; offset < 16; ++offset)
        for (int count = 0; count <= 70; ++count) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", count " << count);
            const auto source = Row(offset + count, 1u + count);
            // The different seed makes the target differ from the source, so a pixel that was not
            // copied shows up.
            const auto target = Row(offset + count, 2u + count);
            const std::uint16_t* in = source.data() + offset;
            // Lambdas without captures convert to plain function pointers, which gives kernels
            // with and without a key one signature. The expected function gets the old target
            // pixel for keyed positions; for a reversed row of 5, position 0 expects source pixel
            // 4.
            struct Case {
                const char* name;
                void (*kernel)(std::uint16_t*, const std::uint16_t*, int);
                std::uint16_t (*expected)(const std::uint16_t* in, std::uint16_t old, int i, int count);
            } cases[] = {
                {"keyed", [](std::uint16_t* d, const std::uint16_t* s, int n) { px::CopyKeyed16(d, s, n, kKey); },
                 [](const std::uint16_t* s, std::uint16_t old, int i, int) { return s[i] == kKey ? old : s[i]; }},
                {"reversed", [](std::uint16_t* d, const std::uint16_t* s, int n) { px::CopyReversed16(d, s, n); },
                 [](const std::uint16_t* s, std::uint16_t, int i, int n) { return s[n - 1 - i]; }},
                {"keyed reversed", [](std::uint16_t* d, const std::uint16_t* s, int n) { px::CopyKeyedReversed16(d, s, n, kKey); },
                 [](const std::uint16_t* s, std::uint16_t old, int i, int n) { return s[n - 1 - i] == kKey ? old : s[n - 1 - i]; }},
            };
            for (const Case& c : cases) {
                // Each kernel starts from an untouched copy of the target, since it writes in
                // place.
                auto out = target;
                c.kernel(out.data() + offset, in, count);
                // A kernel that steps back to an aligned address must not alter pixels before its
                // start.
                for (int i = 0; i < offset; ++i)
                    ASSERT_EQ(out[static_cast<size_t>(i)], target[static_cast<size_t>(i)]) << c.name << ": before the row";
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(out[static_cast<size_t>(offset + i)], c.expected(in, target[static_cast<size_t>(offset + i)], i, count))
                        << c.name << " at " << i;
            }
        }
}

}  // namespace
