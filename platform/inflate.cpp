/*
 * Hands the whole stream to zlib in one call, after refusing null pointers and sizes its length
 * types cannot hold, then compares the length produced with the one expected.
 */
#include "platform/inflate.h"

#include <limits>

#include <zlib.h>

namespace platform {

bool InflateExact(const std::uint8_t* input, std::size_t inputSize, std::uint8_t* output, std::size_t outputSize)
{
    if (!input || !output || inputSize > std::numeric_limits<uLong>::max() || outputSize > std::numeric_limits<uLongf>::max())
        return false;
    uLongf produced = static_cast<uLongf>(outputSize);
    uLong consumed = static_cast<uLong>(inputSize);
    return uncompress2(output, &produced, input, &consumed) == Z_OK && produced == outputSize;
}

}  // namespace platform
