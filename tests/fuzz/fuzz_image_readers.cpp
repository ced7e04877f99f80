// The display library's own readers: PID, PCX and BMP, and the PCX run decoder under them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "libs/DDrawMgr/ImageReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t shape = fuzz::TakeByte(data, size);
    ReaderImage image;
    DecodePidImage(data, size, image);
    DecodePcxImage(data, size, image);
    DecodeBmpImage(data, size, image);
    PidHeader header;
    ReadPidHeader(data, size, header);
    std::vector<std::uint8_t> runs;
    DecodePcxRuns(data, size, 1 + (shape & 15), 1 + (shape >> 4), runs);
    return 0;
}
