#pragma once
// Ogg Vorbis files made in the test with libvorbisenc.
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// `frames` sample frames of a quiet sine (a different pitch per channel), with the given
// "KEY=value" comments.
std::vector<std::uint8_t> MakeOgg(int channels, long rate, long frames, const std::vector<std::string>& comments);

}  // namespace fixtures
