/*
 * Fills a GUID with 16 bytes from getrandom after fixing the version and variant bits.
 */
#include "platform/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid)
        return E_FAIL;
    std::uint8_t b[16];
    std::size_t have = 0;
    // getrandom may be interrupted or give fewer bytes than asked, so the loop goes on from what
    // it has.
    while (have < sizeof b) {
        ssize_t n = getrandom(b + have, sizeof b - have, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return E_FAIL;
        }
        have += static_cast<std::size_t>(n);
    }
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4: random
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // High byte first, so the GUID prints its bytes in array order.
    guid->Data1 = static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
                  static_cast<std::uint32_t>(b[2]) << 8 | b[3];
    guid->Data2 = static_cast<std::uint16_t>(b[4] << 8 | b[5]);
    guid->Data3 = static_cast<std::uint16_t>(b[6] << 8 | b[7]);
    for (int i = 0; i < 8; ++i)
        guid->Data4[i] = b[8 + i];
    return S_OK;
}
