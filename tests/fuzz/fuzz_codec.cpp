// The scrambling codec's decoders: letters (a save game, a score table, a server answer) into
// exactly sized output buffers; the first byte gives the output size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/Codec.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t outSize = fuzz::TakeByte(data, size);
    const std::string letters(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<char[]> text(new char[outSize]);
    const std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[outSize]);
    std::size_t decoded = 0;
    UnscrambleText(letters.c_str(), text.get(), outSize, 0);
    if (UnscrambleData(letters.c_str(), bytes.get(), outSize, &decoded, 0) && decoded > outSize)
        __builtin_trap();
    UnwrapScrambledText(letters.c_str(), text.get(), outSize, 0);
    return 0;
}
