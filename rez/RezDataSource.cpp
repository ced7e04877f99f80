/*
 * Serves byte ranges from a borrowed memory image: Read copies a range whole or not at all, and
 * Close forgets the image without freeing it.
 */
#include "rez/RezDataSource.h"

#include <cstring>

bool CRezMemorySource::Open(const void* pImage, std::size_t nSize)
{
    if (!pImage)
        return false;
    m_pImage = static_cast<const std::uint8_t*>(pImage);
    m_nSize = nSize;
    return true;
}

std::uint32_t CRezMemorySource::Read(std::uint32_t nOffset, std::uint32_t nPosition, std::uint32_t nLength, void* pDest)
{
    if (!m_pImage || !pDest || nLength == 0)
        return 0;
    // 64-bit sums of 32-bit values cannot wrap.
    std::uint64_t nStart = std::uint64_t{nOffset} + nPosition;
    // Testing nStart first keeps the subtraction from wrapping: in 100 bytes, start 90 allows
    // length 10 but not 11.
    if (nStart > m_nSize || m_nSize - nStart < nLength)
        return 0;
    std::memcpy(pDest, m_pImage + nStart, nLength);
    return nLength;
}

bool CRezMemorySource::Close()
{
    m_pImage = nullptr;
    m_nSize = 0;
    return true;
}
