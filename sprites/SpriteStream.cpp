/*
 * Appends record bytes to a growing buffer and reads them back from the front through a separate
 * position, with name fields as fixed blocks that keep later fields at constant distances.
 */
#include "sprites/SpriteStream.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"

bool CMemoryStream::Write(const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_Data.insert(m_Data.end(), bytes, bytes + count);
    return true;
}

bool CMemoryStream::Read(void* data, std::size_t count)
{
    // The read position never passes the buffer's end, so this subtraction cannot wrap. A short
    // read copies nothing and leaves the position alone.
    if (m_Data.size() - m_nReadPos < count)
        return false;
    std::memcpy(data, m_Data.data() + m_nReadPos, count);
    m_nReadPos += count;
    return true;
}

std::uint8_t* PutNameField(std::uint8_t* p, const std::uint8_t* end, const std::string& text)
{
    std::uint8_t field[kRecordNameSize] = {};
    std::memcpy(field, text.data(), std::min(text.size(), kRecordNameSize - 1));
    return bytes::PutBytes(p, end, field, kRecordNameSize);
}

const std::uint8_t* GetNameField(const std::uint8_t* p, const std::uint8_t* end, std::string& text)
{
    char field[kRecordNameSize];
    p = bytes::GetBytes(p, end, field, kRecordNameSize);
    if (p)
        text.assign(field, strnlen(field, kRecordNameSize));
    return p;
}
