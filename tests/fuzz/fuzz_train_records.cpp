// A saved track layout: its trains, their parts and cars (grids, pieces, names) are read and
// checked into plain records, as a game load does before it builds anything.
#include <cstddef>
#include <cstdint>

#include "game/TrackLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TrackLayoutRecord record;
    if (!record.Read(data, data + size))
        return 0;
    // What a load goes on to rely on.
    for (const TrainRecord& train : record.trains)
        for (const TrainRecord::Part& part : train.parts)
            if (part.car)
                for (const CPiece& piece : part.car->pieces)
                    part.car->grid.CanPlace(&piece, piece.m_nCentreX, piece.m_nCentreY);
    return 0;
}
