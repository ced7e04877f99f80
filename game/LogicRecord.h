#pragma once
// A Logic's owned buffer as a record of 32-bit words, little-endian, so that it is saved
// with its sprite byte for byte.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"
#include "sprites/Logic.h"

// All zeros while the buffer is shorter than the record.
template <std::size_t N>
std::array<std::int32_t, N> LoadLogicRecord(const CLogic& logic)
{
    std::array<std::int32_t, N> record{};
    if (logic.m_Buffer.size() >= 4 * N)
        for (std::size_t i = 0; i < N; ++i)
            record[i] = static_cast<std::int32_t>(bytes::ReadU32(logic.m_Buffer.data() + 4 * i));
    return record;
}

template <std::size_t N>
void StoreLogicRecord(CLogic& logic, const std::array<std::int32_t, N>& record)
{
    logic.m_Buffer.resize(4 * N);
    std::uint8_t* pos = logic.m_Buffer.data();
    for (std::int32_t word : record)
        pos = bytes::PutI32(pos, logic.m_Buffer.data() + logic.m_Buffer.size(), word);
}
