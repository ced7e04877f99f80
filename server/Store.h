#pragma once
// Where the service keeps its boards and pictures. The server talks to this interface only, so
// that a deployment that outgrows one machine can put a shared database behind it; SQLite in
// the data folder is the embedded default. Every call is one transaction: it happens whole or
// not at all, and may come from several request threads at once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/Protocol.h"

namespace server {

struct PictureRecord {
    std::int64_t id = 0;   // from 2132, after the game's built-in pictures
    std::string name;      // made by the store: "<id>[_<city or terrain>].<png|jpg|jp2>"
    std::int64_t added = 0;  // Unix seconds
};

class Store {
public:
    virtual ~Store() = default;

    // Adds the entries not yet on the board (one per installation and game id; a repeat keeps
    // the first), received at `now`; ranks[i] is then the rank of entries[i] among the entries
    // received after `since`, by score and then level.
    virtual bool PutScores(const std::string& board, const std::vector<ScoreEntry>& entries, std::int64_t now,
                           std::int64_t since, std::vector<int>& ranks) = 0;
    // Ranks first..last of the entries received after `since`.
    virtual bool GetScores(const std::string& board, std::int64_t since, int first, int last,
                           std::vector<ScoreEntry>& entries) = 0;
    // Entries on every board together (tests and the benchmark count with it).
    virtual std::int64_t CountScores() = 0;

    // Stores an already checked picture under a new name; `tag` is a city or terrain text
    // (letters only) or empty, `extension` one of png, jpg, jp2.
    virtual bool AddPicture(const std::string& tag, const std::string& extension,
                            const std::vector<std::uint8_t>& bytes, std::int64_t now, PictureRecord& record) = 0;
    // Pictures added after `after` (Unix seconds), oldest first, at most `limit`.
    virtual bool ListPictures(std::int64_t after, int limit, std::vector<PictureRecord>& pictures) = 0;
    // False when no picture has that name.
    virtual bool LoadPicture(const std::string& name, std::vector<std::uint8_t>& bytes) = 0;
};

// Opens (creating when missing) "brakkel-server.db" in the folder; none with a reason on failure.
std::unique_ptr<Store> OpenSqliteStore(const std::string& folder, std::string& error);

}  // namespace server
