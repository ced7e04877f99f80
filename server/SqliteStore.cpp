// The embedded store: one SQLite database in write-ahead-log mode, one connection shared by the
// request threads under a lock (SQLite writes one transaction at a time anyway), every
// statement prepared once.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "server/Store.h"

namespace server {

namespace {

// Each call holds m_lock, resets a prepared statement, binds values, steps it and copies the
// results out before letting go. Writes sit between Begin and Commit, and a step that fails on the
// way leads to Rollback. Every successful Commit also counts up in the Checkpointer, whose thread
// does the log copying that the request connection has switched off. Open must succeed before any
// other call, because they use m_statements and m_checkpointer unchecked.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS scores (
    id INTEGER PRIMARY KEY,
    board TEXT NOT NULL,
    installguid TEXT NOT NULL,
    gameguid TEXT NOT NULL,
    name TEXT NOT NULL,
    score INTEGER NOT NULL,
    level INTEGER NOT NULL,
    third INTEGER NOT NULL,
    progstart INTEGER NOT NULL,
    gamestart INTEGER NOT NULL,
    gameend INTEGER NOT NULL,
    received INTEGER NOT NULL,
    UNIQUE (board, installguid, gameguid)
);
-- Ranks, gets and the daily cut all read this index; equal entries go by arrival.
CREATE INDEX IF NOT EXISTS scores_ranked ON scores (board, score DESC, level DESC, received);
CREATE TABLE IF NOT EXISTS pictures (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    added INTEGER NOT NULL,
    bytes BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS pictures_by_time ON pictures (added, id);
)sql";

// The game's built-in pictures end at 2131; ours follow them.
constexpr std::int64_t kFirstPictureId = 2132;

// Owns one prepared statement. A run goes Reset, Bind, Step, column reads, then Reset again for a
// SELECT that returned a row; column reads are meaningful only while the last Step gave
// SQLITE_ROW.
class Statement {
public:
    Statement() = default;
    // A copy would finalize the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Finalizing a null handle does nothing, so a Statement that was never prepared can be
    // destroyed too. The connection must still be open at this point.
    ~Statement() { sqlite3_finalize(m_stmt); }

    // Compiles just the first statement in `sql`, since the tail pointer is not asked for. The
    // persistent flag tells SQLite that the statement will be kept and reused for long.
    bool Prepare(sqlite3* db, const char* sql)
    {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) == SQLITE_OK;
    }

    // Ready for a new run with fresh bindings.
    Statement& Reset()
    {
        // sqlite3_reset keeps the old bindings, so they are cleared separately; a parameter left
        // unbound then reads as NULL. The result is ignored because it only repeats the error of
        // the previous step.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return *this;
    }
    // Parameters count from 1, while the columns read by Int, Text and Blob count from 0.
    Statement& Bind(int i, std::int64_t v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Statement& Bind(int i, const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the argument need not outlive the
        // call.
        sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // An empty vector may have a null data(), which SQLite binds as NULL; the NOT NULL on
    // pictures.bytes then fails the insert.
    Statement& Bind(int i, const std::vector<std::uint8_t>& v)
    {
        sqlite3_bind_blob(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }

    int Step() { return sqlite3_step(m_stmt); }
    std::int64_t Int(int col) { return sqlite3_column_int64(m_stmt, col); }
    std::string Text(int col)
    {
        // The text is fetched before its length, because fetching may convert the value and change
        // the byte count. A NULL column gives a null pointer and so an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, col))) : std::string();
    }
    void Blob(int col, std::vector<std::uint8_t>& out)
    {
        // The pointer belongs to SQLite and dies with the next step or reset, hence the copy. A
        // blob of no bytes comes back as null with length 0, which leaves `out` empty.
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, col));
        out.assign(data, data + sqlite3_column_bytes(m_stmt, col));
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Copies the write-ahead log into the database on a thread and a connection of its own. A
// checkpoint syncs the file, which on a busy disk takes long enough to hold up every request
// when it runs inside the commit that fills the log.
class Checkpointer {
public:
    // The flag is set under the lock so that Run cannot miss it between testing its condition and
    // going to sleep. The join comes before the close because a checkpoint may still be using
    // m_db.
    ~Checkpointer()
    {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_wake.notify_one();
        // There is no thread to join when Start failed or was never called.
        if (m_thread.joinable())
            m_thread.join();
        sqlite3_close(m_db);
    }

    // Opens without SQLITE_OPEN_CREATE, so the database file must already exist. The connection
    // needs no SQLite mutex: once the thread starts, only Run uses it until the destructor has
    // joined.
    bool Start(const std::string& path, std::string& error)
    {
        // A connection knows the log only once it has read the database.
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
            sqlite3_exec(m_db, "PRAGMA journal_mode", nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = m_db ? sqlite3_errmsg(m_db) : "cannot open the database";
            return false;
        }
        // This lets the truncating checkpoint wait up to 5 seconds for readers and writers; a
        // passive one never waits for them.
        sqlite3_busy_timeout(m_db, 5000);
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    // Runs on the request thread right after a commit and takes no lock, so a checkpoint in
    // progress does not delay it. A notification that falls just before Run goes to sleep can be
    // lost, but the one-second limit on the wait makes up for it.
    void Committed()
    {
        if (++m_commits >= kCommitsPerCheckpoint)
            m_wake.notify_one();
    }

private:
    static constexpr int kCommitsPerCheckpoint = 200;
    static constexpr int kTruncateFrames = 8192;  // 32 MiB of log

    void Run()
    {
        std::unique_lock lock(m_lock);
        while (!m_stopping) {
            // Wakes at 200 commits, on stopping, or after a second. Three commits followed by
            // silence are thus still copied about a second later, while an idle second with no
            // commits does nothing.
            m_wake.wait_for(lock, std::chrono::seconds(1),
                            [&] { return m_stopping || m_commits >= kCommitsPerCheckpoint; });
            if (m_stopping || m_commits == 0)
                continue;
            // Zeroed before the checkpoint, so commits that arrive during it count towards the
            // next round. One counted just before this line is already in the log and is covered
            // by the checkpoint below.
            m_commits = 0;
            lock.unlock();
            // Passive: writers go on appending meanwhile.
            int logged = 0;
            // `logged` receives the total number of frames in the log, not the number copied. It
            // stays 0 when the call fails early, which skips the truncation.
            sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, nullptr);
            // Under steady load the log is never found fully copied when a write begins, so it
            // only grows; now and then a write waits while it is emptied.
            if (logged >= kTruncateFrames)
                sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            lock.lock();
        }
    }

    sqlite3* m_db = nullptr;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    // Atomic because Committed changes it without m_lock; m_stopping is a plain bool and is
    // touched only under that lock.
    std::atomic<int> m_commits{0};
    bool m_stopping = false;
};

class SqliteStore final : public Store {
public:
    ~SqliteStore() override
    {
        // The request connection closes last, so that its close folds the log into the file.
        m_checkpointer.reset();
        // Statements must be finalized before the close: sqlite3_close refuses with SQLITE_BUSY
        // while any remain, and the connection would stay open.
        m_statements.reset();
        sqlite3_close(m_db);
    }

    // The order matters: WAL mode and the tables come first, then the checkpointer, which needs
    // the file, then the statements, which compile only against existing tables. After a failure
    // the destructor cleans up whatever was opened.
    bool Open(const std::string& path, std::string& error)
    {
        constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &m_db, kFlags, nullptr) != SQLITE_OK) {
            error = m_db ? sqlite3_errmsg(m_db) : "cannot open the database";
            return false;
        }
        // Another connection, such as the checkpointer's or an add-picture process, may hold the
        // write lock; statements retry for up to 5 seconds before they fail as busy.
        sqlite3_busy_timeout(m_db, 5000);
        // In WAL mode a commit survives any crash of the process (the benchmark kills it); only
        // a power loss may take back the last commits, never corrupt the file. A sync at every
        // commit (FULL) would cost two thirds of the puts per second.
        if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;", error) ||
            !Exec(kSchema, error))
            return false;
        m_checkpointer = std::make_unique<Checkpointer>();
        if (!m_checkpointer->Start(path, error))
            return false;
        m_statements = std::make_unique<Statements>();
        Statements& s = *m_statements;
        // The ?N numbers here and the column order of each SELECT are matched by hand in the Bind,
        // Int and Text calls below, so both sides must change together. The time limits use > and
        // therefore leave out rows stamped exactly `since` or `after`.
        const std::pair<Statement*, const char*> statements[] = {
            {&s.begin, "BEGIN IMMEDIATE"},
            {&s.commit, "COMMIT"},
            {&s.rollback, "ROLLBACK"},
            {&s.insertScore, "INSERT OR IGNORE INTO scores (board, installguid, gameguid, name, score, level, third,"
                             " progstart, gamestart, gameend, received)"
                             " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"},
            {&s.findScore, "SELECT score, level FROM scores"
                           " WHERE board = ?1 AND installguid = ?2 AND gameguid = ?3 AND received > ?4"},
            // Two ranges of the index rather than one OR, which would read the whole board.
            {&s.rankScore, "SELECT 1 + (SELECT COUNT(*) FROM scores WHERE board = ?1 AND score > ?3 AND received > ?2)"
                           " + (SELECT COUNT(*) FROM scores"
                           "    WHERE board = ?1 AND score = ?3 AND level > ?4 AND received > ?2)"},
            {&s.getScores, "SELECT name, score, level, third, gameguid, installguid, progstart, gamestart, gameend"
                           " FROM scores WHERE board = ?1 AND received > ?2"
                           " ORDER BY score DESC, level DESC, received, id LIMIT ?3 OFFSET ?4"},
            {&s.countScores, "SELECT COUNT(*) FROM scores"},
            {&s.nextPicture, "SELECT MAX(COALESCE(MAX(id), 0) + 1, ?1) FROM pictures"},
            {&s.insertPicture, "INSERT INTO pictures (id, name, added, bytes) VALUES (?1, ?2, ?3, ?4)"},
            {&s.listPictures, "SELECT id, name, added FROM pictures WHERE added > ?1 ORDER BY added, id LIMIT ?2"},
            {&s.loadPicture, "SELECT bytes FROM pictures WHERE name = ?1"},
        };
        for (const auto& [statement, sql] : statements) {
            if (!statement->Prepare(m_db, sql)) {
                error = sqlite3_errmsg(m_db);
                return false;
            }
        }
        return true;
    }

    bool PutScores(const std::string& board, const std::vector<ScoreEntry>& entries, std::int64_t now,
                   std::int64_t since, std::vector<int>& ranks) override
    {
        std::lock_guard lock(m_lock);
        Statements& s = *m_statements;
        if (!Begin())
            return false;
        // `ranks` is filled as the entries are ranked, so after a false return it may hold only
        // part of them.
        ranks.clear();
        for (const ScoreEntry& e : entries) {
            // For an entry already on the board, INSERT OR IGNORE adds nothing and still ends in
            // SQLITE_DONE, so a repeat is no error.
            const int inserted = s.insertScore.Reset()
                                     .Bind(1, board).Bind(2, e.installGuid).Bind(3, e.gameGuid).Bind(4, e.name)
                                     .Bind(5, e.score).Bind(6, e.level).Bind(7, e.third).Bind(8, e.progStart)
                                     .Bind(9, e.gameStart).Bind(10, e.gameEnd).Bind(11, now)
                                     .Step();
            if (inserted != SQLITE_DONE)
                return Rollback();
        }
        // Ranked once the whole put is in; a repeat is ranked as the entry that is kept.
        for (const ScoreEntry& e : entries) {
            // The values sent are the fallback: when the kept entry was received at or before
            // `since`, findScore returns no row and the sent score is ranked against the newer
            // entries.
            std::int64_t score = e.score, level = e.level;
            if (s.findScore.Reset().Bind(1, board).Bind(2, e.installGuid).Bind(3, e.gameGuid).Bind(4, since).Step() ==
                SQLITE_ROW) {
                score = s.findScore.Int(0);
                level = s.findScore.Int(1);
            }
            // A SELECT that has returned a row stays open until reset, and would keep its read
            // snapshot alive past the commit.
            s.findScore.Reset();
            // With 900/5, 700/3 and 700/2 on the board, the entry 700/2 gets 1 + 1 higher score +
            // 1 equal score with a higher level = 3. Entries equal in both share a rank here,
            // although GetScores lists them one after another.
            if (s.rankScore.Reset().Bind(1, board).Bind(2, since).Bind(3, score).Bind(4, level).Step() != SQLITE_ROW)
                return Rollback();
            ranks.push_back(static_cast<int>(s.rankScore.Int(0)));
            s.rankScore.Reset();
        }
        return Commit();
    }

    bool GetScores(const std::string& board, std::int64_t since, int first, int last,
                   std::vector<ScoreEntry>& entries) override
    {
        std::lock_guard lock(m_lock);
        Statement& get = m_statements->getScores;
        entries.clear();
        // Ranks count from 1 and both ends are included: first 11 and last 20 give LIMIT 10 OFFSET
        // 10. Callers must keep 1 <= first <= last.
        get.Reset().Bind(1, board).Bind(2, since).Bind(3, last - first + 1).Bind(4, first - 1);
        int rc;
        while ((rc = get.Step()) == SQLITE_ROW) {
            ScoreEntry e;
            e.name = get.Text(0);
            e.score = static_cast<std::int32_t>(get.Int(1));
            e.level = static_cast<std::int32_t>(get.Int(2));
            e.third = static_cast<std::int32_t>(get.Int(3));
            e.gameGuid = get.Text(4);
            e.installGuid = get.Text(5);
            e.progStart = get.Int(6);
            e.gameStart = get.Int(7);
            e.gameEnd = get.Int(8);
            entries.push_back(std::move(e));
        }
        get.Reset();
        // The loop also ends on an error, which only the last code tells apart from the end of the
        // rows; `entries` may then be incomplete.
        return rc == SQLITE_DONE;
    }

    std::int64_t CountScores() override
    {
        std::lock_guard lock(m_lock);
        Statement& count = m_statements->countScores;
        // A failed count gives -1, so 0 really means that the boards are empty.
        const std::int64_t n = count.Reset().Step() == SQLITE_ROW ? count.Int(0) : -1;
        count.Reset();
        return n;
    }

    bool AddPicture(const std::string& tag, const std::string& extension, const std::vector<std::uint8_t>& bytes,
                    std::int64_t now, PictureRecord& record) override
    {
        std::lock_guard lock(m_lock);
        Statements& s = *m_statements;
        if (!Begin())
            return false;
        // An empty table gives max(0 + 1, 2132) = 2132, and a highest id of 2140 gives 2141.
        // Reading and inserting in one write transaction keeps another process from taking the
        // same id in between.
        if (s.nextPicture.Reset().Bind(1, kFirstPictureId).Step() != SQLITE_ROW)
            return Rollback();
        record.id = s.nextPicture.Int(0);
        s.nextPicture.Reset();
        // Id 2132 with tag "Paris" and extension "png" becomes "2132_Paris.png", and without a tag
        // "2132.png".
        record.name = std::to_string(record.id) + (tag.empty() ? "" : "_" + tag) + "." + extension;
        record.added = now;
        if (s.insertPicture.Reset().Bind(1, record.id).Bind(2, record.name).Bind(3, now).Bind(4, bytes).Step() !=
            SQLITE_DONE)
            return Rollback();
        return Commit();
    }

    bool ListPictures(std::int64_t after, int limit, std::vector<PictureRecord>& pictures) override
    {
        std::lock_guard lock(m_lock);
        Statement& list = m_statements->listPictures;
        pictures.clear();
        list.Reset().Bind(1, after).Bind(2, limit);
        int rc;
        while ((rc = list.Step()) == SQLITE_ROW)
            pictures.push_back({list.Int(0), list.Text(1), list.Int(2)});
        list.Reset();
        return rc == SQLITE_DONE;
    }

    // A database error also returns false, just like an unknown name; `bytes` is left untouched in
    // both cases.
    bool LoadPicture(const std::string& name, std::vector<std::uint8_t>& bytes) override
    {
        std::lock_guard lock(m_lock);
        Statement& load = m_statements->loadPicture;
        const bool found = load.Reset().Bind(1, name).Step() == SQLITE_ROW;
        if (found)
            load.Blob(0, bytes);
        load.Reset();
        return found;
    }

private:
    // Grouped behind one pointer so that the destructor can finalize them all before it closes the
    // connection.
    struct Statements {
        Statement begin, commit, rollback;
        Statement insertScore, findScore, rankScore, getScores, countScores;
        Statement nextPicture, insertPicture, listPictures, loadPicture;
    };

    bool Exec(const char* sql, std::string& error)
    {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        // SQLite allocates the message, so it is copied and then released with sqlite3_free, which
        // accepts null.
        error = message ? message : "database error";
        sqlite3_free(message);
        return false;
    }

    // IMMEDIATE takes the write lock at once, so any waiting for another writer happens here,
    // before the transaction has read or changed anything.
    bool Begin() { return m_statements->begin.Reset().Step() == SQLITE_DONE; }
    bool Commit()
    {
        if (m_statements->commit.Reset().Step() == SQLITE_DONE) {
            m_checkpointer->Committed();
            return true;
        }
        // A failed COMMIT can leave the transaction open, and the next BEGIN on this connection
        // would then fail.
        Rollback();
        return false;
    }
    // Returns false so that callers can leave with `return Rollback()`. The step's result is
    // ignored because SQLite has already rolled back by itself after some errors.
    bool Rollback()
    {
        m_statements->rollback.Reset().Step();
        return false;
    }

    sqlite3* m_db = nullptr;
    std::unique_ptr<Statements> m_statements;
    std::unique_ptr<Checkpointer> m_checkpointer;
    // Guards the connection, which is opened without SQLite's own mutex, and the shared
    // statements, whose bindings and rows would mix if two calls overlapped.
    std::mutex m_lock;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& folder, std::string& error)
{
    std::error_code ec;
    // Creates parent folders as well; a folder that already exists sets no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder + ": " + ec.message();
        return nullptr;
    }
    auto store = std::make_unique<SqliteStore>();
    if (!store->Open((std::filesystem::path(folder) / "brakkel-server.db").string(), error))
        return nullptr;
    return store;
}

}  // namespace server
