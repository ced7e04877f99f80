// The saved track layout of a game: its trains, their parts and their cars' grids and pieces,
// read and checked as a load does before it builds anything.
#include <cstddef>
#include <cstdint>

#include "game/TrackLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TrackLayoutRecord record;
    const std::uint8_t* end = data + size;
    const std::uint8_t* rest = record.Read(data, end);
    if (rest && (rest < data || rest > end))
        __builtin_trap();
    return 0;
}
