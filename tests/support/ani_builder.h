/*
 * Turns a list of records into the bytes of one ANI entry for a test to read back. BuildAni lays
 * down a 32-byte header, the set name straight after it, and then each record in order. Values are
 * not checked against each other, so a test can also ask for an entry whose count disagrees with
 * its records.
 */
#pragma once
// Builds ANI entry bytes for tests, field by field as the format lays them out.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace testing_support {

struct AniRecord {
    std::uint16_t flags = 0;
    std::int16_t action = 0;
    std::int16_t rule = 0;
    std::int16_t move = 0;
    std::int16_t n = 0;
    std::int16_t duration = 0;
    std::int16_t event = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    const char* sounds = "";  // written with its terminator when flags has 0x2
};

inline std::vector<std::uint8_t> BuildAni(const std::vector<AniRecord>& records, const std::string& setName = "",
                                          std::uint32_t aniFlags = 0, std::int32_t count = -1)
{
    std::vector<std::uint8_t> out(32 + setName.size());
    const auto put16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    std::uint8_t* end = out.data() + out.size();
    // The header is filled before any record is appended, since a push_back may move the buffer
    // and leave end dangling.
    bytes::PutU32(out.data(), end, 32);
    bytes::PutU32(out.data() + 8, end, aniFlags);
    // A count of 0 or more replaces the real number: two records with count 5 announce three that
    // do not follow.
    bytes::PutI32(out.data() + 12, end, count >= 0 ? count : static_cast<std::int32_t>(records.size()));
    bytes::PutU32(out.data() + 16, end, static_cast<std::uint32_t>(setName.size()));
    std::copy(setName.begin(), setName.end(), out.begin() + 32);
    for (const AniRecord& r : records) {
        put16(r.flags);
        for (std::int16_t v : {r.action, r.rule, r.move, r.n, r.duration, r.event, r.x, r.y})
            put16(static_cast<std::uint16_t>(v));
        put16(0);
        if (r.flags & 0x2) {
            out.insert(out.end(), r.sounds, r.sounds + std::char_traits<char>::length(r.sounds));
            out.push_back(0);
        }
    }
    return out;
}

}  // namespace testing_support
