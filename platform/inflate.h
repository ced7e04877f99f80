#pragma once
// One-call decompression of a zlib stream whose decompressed size is known.
#include <cstddef>
#include <cstdint>

namespace platform {

// Inflates the zlib stream held in the `inputSize` bytes at `input` into `output`; true only
// when it comes out exactly `outputSize` bytes long (a damaged stream, one that ends early or
// one that holds more fails).
bool InflateExact(const std::uint8_t* input, std::size_t inputSize, std::uint8_t* output, std::size_t outputSize);

}  // namespace platform
