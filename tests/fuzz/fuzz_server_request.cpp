// The service's request parsers: a request body as it arrives (the scrambled wrapper) or the
// text inside it, read as a leader-board or a picture-list request. The first byte chooses:
// bit 0 the body is scrambled, bit 1 it is a picture-list request. A put that passes must be
// one the answers can carry: printable names that survive escaping.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "server/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = fuzz::TakeByte(data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string text = input, error;
    if ((mode & 1) && !server::UnwrapRequest(input, text, error))
        return 0;
    if (mode & 2) {
        server::PictureListRequest list;
        server::ParsePictureListRequest(text, list, error);
        return 0;
    }
    server::LeaderBoardRequest request;
    if (!server::ParseLeaderBoardRequest(text, request, error))
        return 0;
    if (const auto* put = std::get_if<server::PutRequest>(&request)) {
        if (put->entries.empty() || put->entries.size() > server::kMaxEntriesPerPut)
            __builtin_trap();
        for (const server::ScoreEntry& e : put->entries) {
            if (e.name.empty() || e.name.size() > server::kMaxNameLength || e.score < 0 || e.level < 1 ||
                server::UnescapeFieldValue(server::EscapeFieldValue(e.name)) != e.name)
                __builtin_trap();
            for (char c : e.name)
                if (c < 32 || c > 126)
                    __builtin_trap();
        }
        server::GetAnswer(*put->board, put->entries);
    } else {
        const auto& get = std::get<server::GetRequest>(request);
        if (get.first < 1 || get.last < get.first || get.last - get.first >= server::kMaxRanksPerGet)
            __builtin_trap();
    }
    return 0;
}
