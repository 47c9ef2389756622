/*
 * Keeps the music library's tracks in an SQLite file: a tracks table, an FTS5 index over their
 * texts that fts_map links to each path, and the lyrics tables. The constructor opens the file and
 * runs migrate on the serial queue, and every track operation below also runs its SQL through
 * queue_->sync, catches MusicDatabaseError and reports failure as an empty result, false or
 * nullopt. All statement work goes through withStatement, which keeps prepared statements by their
 * SQL text and resets them after each use. Multi-row writes are wrapped in inTransaction so they
 * roll back whole, and every change to a track row is paired with reindex or removeFromIndex so
 * the index follows the table.
 */
#include "MusicDatabase.hpp"

#include "ZazidEvoz/core/MediaFolders.hpp"
#include "ZazidEvoz/platform/Text.hpp"
#include "ZazidEvoz/platform/Threads.hpp"

#include <cstdio>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unordered_set>

namespace ZazidEvoz {
namespace {

// Written into meta with INSERT OR IGNORE, so a file that already has a 'schema' row keeps the
// value stored there.
constexpr int schemaVersion = 1;

// The track index stores its own copy of the texts: the FTS5 of this SQLite has no
// contentless_delete, and an index that stores its text can drop a row by rowid alone.
// tracks_added serves the lyrics filler, which takes the oldest tracks first.
constexpr const char* schemaScript = R"sql(
CREATE TABLE IF NOT EXISTS tracks (
    path TEXT PRIMARY KEY,
    title TEXT NOT NULL DEFAULT '',
    artist TEXT NOT NULL DEFAULT '',
    album TEXT NOT NULL DEFAULT '',
    genre TEXT NOT NULL DEFAULT '',
    year INTEGER NOT NULL DEFAULT 0,
    duration REAL NOT NULL DEFAULT 0,
    cover_file TEXT,
    added REAL NOT NULL,
    file_modified REAL NOT NULL,
    file_size INTEGER NOT NULL DEFAULT 0,
    play_count INTEGER NOT NULL DEFAULT 0,
    last_played REAL,
    rating INTEGER NOT NULL DEFAULT 0,
    source_url TEXT,
    song_key TEXT
);
CREATE INDEX IF NOT EXISTS tracks_genre ON tracks(genre COLLATE NOCASE);
CREATE INDEX IF NOT EXISTS tracks_artist ON tracks(artist COLLATE NOCASE);
CREATE INDEX IF NOT EXISTS tracks_album ON tracks(album COLLATE NOCASE);
CREATE INDEX IF NOT EXISTS tracks_added ON tracks(added);
CREATE VIRTUAL TABLE IF NOT EXISTS tracks_fts USING fts5(
    title, artist, album, genre, filename,
    tokenize='unicode61 remove_diacritics 2'
);
CREATE TABLE IF NOT EXISTS fts_map (path TEXT PRIMARY KEY, rowid_fts INTEGER NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS lyrics (
    song_key TEXT PRIMARY KEY,
    artist TEXT NOT NULL,
    title TEXT NOT NULL,
    plain TEXT NOT NULL DEFAULT '',
    synced TEXT NOT NULL DEFAULT '',
    found INTEGER NOT NULL DEFAULT 0,
    source TEXT NOT NULL DEFAULT '',
    fetched REAL NOT NULL,
    heard_station TEXT,
    heard_last REAL,
    heard_count INTEGER NOT NULL DEFAULT 0
);
CREATE VIRTUAL TABLE IF NOT EXISTS lyrics_fts USING fts5(
    song_key UNINDEXED, artist, title, body,
    tokenize='unicode61 remove_diacritics 2'
);
)sql";

// The columns of a track row, in the order of bindings() and track().
constexpr std::string_view trackColumnNames[] = {
    "path",  "title",         "artist",    "album",      "genre",       "year",   "duration",  "cover_file",
    "added", "file_modified", "file_size", "play_count", "last_played", "rating", "source_url"};

// The column names, each after `prefix`, joined by ", ".
std::string columnList(std::string_view prefix = {}) {
    // With prefix "t." the result is "t.path, t.title, …, t.source_url"; the ", " is left out
    // before the first name because the list is still empty then.
    std::string list;
    for (std::string_view name : trackColumnNames)
        list += fmt::format("{}{}{}", list.empty() ? "" : ", ", prefix, name);
    return list;
}

// Built once from trackColumnNames, so every SELECT that uses it hands track() the columns in the
// positions it reads; song_key is not among them and is never read back into a Track.
const std::string trackColumns = columnList();
const std::string allTracksSQL = "SELECT " + trackColumns + " FROM tracks";

// Inserts a track with its song key (the last binding), or replaces every column of the row
// that has its path.
const std::string upsertTrackSQL = [] {
    // For the 15 names, placeholders gets 15 "?" and the format adds one more for song_key, so
    // callers bind the 15 values of bindings() followed by the key.
    std::string placeholders, updates;
    for (std::string_view name : trackColumnNames) {
        placeholders += placeholders.empty() ? "?" : ",?";
        // path is the conflict target and stays as it is; every other column, song_key included,
        // takes the incoming row's value through excluded.
        if (name != "path")
            updates += fmt::format("{}{}=excluded.{}", updates.empty() ? "" : ", ", name, name);
    }
    return fmt::format("INSERT INTO tracks({}, song_key) VALUES({},?)\nON CONFLICT(path) DO UPDATE SET {}, "
                       "song_key=excluded.song_key",
                       trackColumns, placeholders, updates);
}();

// The index picks and ranks its best rows first and only those are joined: the same rows in
// the same order as joining every match, without looking up thousands of rows for a common word.
const std::string searchTracksSQL =
    "SELECT " + columnList("t.") +
    "\nFROM (SELECT rowid AS rowid_fts, bm25(tracks_fts, 10, 6, 4, 3, 1) AS score FROM tracks_fts"
    "\n      WHERE tracks_fts MATCH ? ORDER BY score LIMIT ?) f"
    "\nJOIN fts_map m ON m.rowid_fts = f.rowid_fts JOIN tracks t ON t.path = m.path"
    "\nORDER BY f.score";

// The index's tokenizer folds case and strips diacritics, but the dotless ı is a letter of its
// own to it, so "gunaydin" would miss "Günaydın". Both what is indexed and what is searched
// for pass through here. Written into the index by every open that finds the marker missing.
constexpr std::string_view dotlessI = "\u0131";
// A key in the meta table; once it is present, foldStoredIndexTexts knows that the older index
// rows were already folded.
constexpr const char* foldedIndexMarker = "tracks_index_folding";

// Each two-byte ı becomes the one-byte "i", and the search goes on just past the inserted letter:
// "Günaydın" becomes "Günaydin", and the tokenizer then takes care of the ü.
std::string foldedForIndex(std::string text) {
    for (std::size_t at = text.find(dotlessI); at != std::string::npos; at = text.find(dotlessI, at + 1))
        text.replace(at, dotlessI.size(), "i");
    return text;
}

// The text after the last slash, trailing slashes ignored.
std::string lastPathComponent(const std::string& path) {
    // Examples: "/m/a.mp3" gives "a.mp3"; for "/m/album/", end is the last 'm' and the slash
    // before it is at 2, so the result is "album"; "///" gives "/", "" gives "", and a text
    // without a slash is returned whole.
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return path.empty() ? std::string() : std::string("/");
    std::size_t slash = path.rfind('/', end);
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(start, end + 1 - start);
}

// SQLite stores a NaN as NULL, which a NOT NULL column refuses, and that would sink a whole batch.
double seconds(Date date) {
    // finiteOrZero turns a NaN or an infinity into 0, so every date column gets a number.
    return json::finiteOrZero(platform::secondsSince1970(date));
}

// While it lives, the statements of the connection are interrupted once the calling thread has
// spent `budget` of processor time on them: they end as if their rows had run out. Only the
// work counts, so a search on a busy machine, or one whose first pages come late from the
// disk, is not cut short for the time it waited. SQLite asks between steps of its program, on
// the thread that steps, so the clock is read about once per thousand of them.
class TimeBudget {
public:
    // The deadline is the calling thread's processor time now plus budget, and SQLite runs the
    // handler every 1000 virtual machine steps. The handler is given this, so the object must stay
    // in place, which is why copying is deleted.
    TimeBudget(sqlite3* db, std::chrono::milliseconds budget)
        : db_(db), deadline_(platform::currentThreadProcessorTime() + budget) {
        sqlite3_progress_handler(db_, 1000, &TimeBudget::expired, this);
    }
    // Removes the handler as the budget ends, so later statements on the same connection, writes
    // among them, are never interrupted by a deadline that has passed. A connection has only one
    // progress handler, and registering one replaces the one before.
    ~TimeBudget() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    TimeBudget(const TimeBudget&) = delete;
    TimeBudget& operator=(const TimeBudget&) = delete;

private:
    // A nonzero return makes SQLite interrupt the running statement, and sqlite3_step then returns
    // SQLITE_INTERRUPT. The clock read is the processor time of the thread that steps, which is
    // the one that set the deadline.
    static int expired(void* budget) {
        return platform::currentThreadProcessorTime() >= static_cast<TimeBudget*>(budget)->deadline_ ? 1 : 0;
    }

    sqlite3* db_;
    std::chrono::nanoseconds deadline_; // of the thread's processor time
};

} // namespace

// Lets code outside this file name the track columns in the same order that track() reads them.
std::string MusicDatabase::trackColumnList(std::string_view prefix) {
    return columnList(prefix);
}

// The deleter of db_. sqlite3_close_v2 puts off the real close while statements are still
// unfinalized, so the connection outlives the cached statements until they are finalized.
void MusicDatabase::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

// Creates any missing parent folders first. FULLMUTEX opens the connection in serialized mode.
MusicDatabase::MusicDatabase(std::filesystem::path fileURL, std::chrono::milliseconds searchBudget)
    : fileURL_(std::move(fileURL)), searchBudget_(searchBudget) {
    if (fileURL_.has_parent_path())
        std::filesystem::create_directories(fileURL_.parent_path());
    sqlite3* handle = nullptr;
    int result = sqlite3_open_v2(fileURL_.c_str(), &handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // The handle is owned before the result is checked: SQLite can return a handle even when
    // opening fails, and db_ closes it when the constructor throws.
    db_.reset(handle);
    if (result != SQLITE_OK)
        throw MusicDatabaseError(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(result), result & 0xff);
    // migrate runs on the queue before the constructor returns, so every later operation finds the
    // schema and the migrations in place.
    queue_ = std::make_unique<platform::SerialQueue>("ZR music db");
    queue_->sync([this] { migrate(); });
}

// Each entry is a SQL text with its prepared statement; finalizing a null statement does nothing,
// so entries that were never prepared are harmless here.
MusicDatabase::StatementCache::~StatementCache() {
    for (auto& [sql, cached] : *this)
        sqlite3_finalize(cached.statement);
}

// The database is music.sqlite in the support folder; this throws as the constructor does.
std::shared_ptr<MusicDatabase> MusicDatabase::standard() {
    return std::make_shared<MusicDatabase>(MediaFolders::support() / "music.sqlite");
}

// Only these two codes make openForLibrary move the file aside; any other failure, such as a busy
// or unwritable file, is passed on.
bool MusicDatabaseError::isDamagedFile() const {
    return code_ == SQLITE_NOTADB || code_ == SQLITE_CORRUPT;
}

namespace {

// Moves a damaged database aside with its journal files, which belong to it and would
// otherwise be played into the new one. Returns where the database went.
std::filesystem::path moveDamagedDatabaseAside(const std::filesystem::path& fileURL) {
    // The journal files go first, so the new database does not pick up their content. The
    // error_code form of exists makes a failed check count as no file instead of throwing.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path journal = fileURL;
        journal += suffix;
        std::error_code unknown;
        if (std::filesystem::exists(journal, unknown))
            platform::moveAside(journal);
    }
    return platform::moveAside(fileURL);
}

} // namespace

// Three outcomes: the file opens and movedAside stays empty; the file is damaged, so it is moved
// aside and a fresh database is created there, with movedAside set; or any std::exception on the
// way, from the second open or from the move included, leaves database empty and is logged, so the
// caller falls back to music.json.
MusicDatabase::Opening MusicDatabase::openForLibrary(const std::filesystem::path& fileURL) {
    Opening opening;
    std::string failure;
    try {
        try {
            opening.database = std::make_shared<MusicDatabase>(fileURL);
            return opening;
        } catch (const MusicDatabaseError& error) {
            // Rethrown to the outer handler, which logs the failure and returns without a
            // database.
            if (!error.isDamagedFile())
                throw;
            opening.movedAside = moveDamagedDatabaseAside(fileURL);
            std::fprintf(stderr, "ZintraRadio: music database %s could not be read (%s); moved aside to %s\n",
                         fileURL.c_str(), error.what(), opening.movedAside->c_str());
        }
        // Second try at the same path, now free, which creates an empty database; if it fails,
        // movedAside stays set in the returned Opening.
        opening.database = std::make_shared<MusicDatabase>(fileURL);
        return opening;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    std::fprintf(stderr,
                 "ZintraRadio: music database %s cannot be opened (%s); the library keeps its tracks in "
                 "music.json\n",
                 fileURL.c_str(), failure.c_str());
    return opening;
}

// ---- Column reading

std::string MusicDatabase::columnText(sqlite3_stmt* statement, int column) {
    // A NULL column gives a null pointer, which is read as an empty string.
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Checks the stored type, which tells NULL apart from an empty text, something columnText cannot
// do.
bool MusicDatabase::columnIsNull(sqlite3_stmt* statement, int column) {
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

std::optional<std::string> MusicDatabase::optionalColumnText(sqlite3_stmt* statement, int column) {
    // NULL gives nullopt while '' gives an empty string, so optional columns such as cover_file
    // keep that difference.
    return columnIsNull(statement, column) ? std::nullopt : std::optional(columnText(statement, column));
}

Date MusicDatabase::columnDate(sqlite3_stmt* statement, int column) {
    // Columns hold REAL seconds since 1970, as seconds() writes them.
    return platform::dateFromSecondsSince1970(sqlite3_column_double(statement, column));
}

// ---- Statement layer

void MusicDatabase::throwLastError() {
    // Reads the connection's latest error, so it has to be called right after the failing call and
    // before any other call on the connection.
    throw MusicDatabaseError(sqlite3_errmsg(db_.get()), sqlite3_errcode(db_.get()) & 0xff);
}

// sqlite3_exec runs every statement in the text in turn, which lets migrate pass several at once.
// SQLite's message is freed before the throw.
void MusicDatabase::exec(const std::string& sql) {
    char* message = nullptr;
    int result = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message);
    if (result == SQLITE_OK)
        return;
    std::string text = message ? message : "unknown";
    sqlite3_free(message);
    throw MusicDatabaseError(text, result & 0xff);
}

// A statement is kept per SQL text and reused. If that text is already in use by a body further up
// the stack, a one-off statement is prepared and finalized when the call ends, so the two uses do
// not reset each other.
void MusicDatabase::withStatement(std::string_view sql, const Bindings& values,
                                  const std::function<void(sqlite3_stmt*)>& body) {
    auto prepare = [this, &sql](unsigned flags) {
        sqlite3_stmt* raw = nullptr;
        // A null statement, which is what a text with no statement in it gives, counts as a
        // failure too.
        if (sqlite3_prepare_v3(db_.get(), sql.data(), int(sql.size()), flags, &raw, nullptr) != SQLITE_OK ||
            raw == nullptr) {
            sqlite3_finalize(raw);
            throwLastError();
        }
        return raw;
    };
    auto entry = statements_.find(sql);
    if (entry == statements_.end())
        entry = statements_.emplace(std::string(sql), CachedStatement()).first;
    CachedStatement& cached = entry->second;
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> ownStatement(nullptr, sqlite3_finalize);
    sqlite3_stmt* raw = nullptr;
    if (cached.inUse) {
        ownStatement.reset(prepare(0));
        raw = ownStatement.get();
    } else {
        if (!cached.statement) {
            try {
                cached.statement = prepare(SQLITE_PREPARE_PERSISTENT);
            } catch (const MusicDatabaseError&) {
                // Drops the placeholder, so the next call with this text prepares it afresh.
                statements_.erase(entry); // a failed text is not kept
                throw;
            }
        }
        raw = cached.statement;
        // Marked busy until Release resets it, and this is what sends nested uses of the same text
        // to a one-off statement.
        cached.inUse = true;
    }
    // Leaves a kept statement ready for its next use, however the body ends.
    struct Release {
        sqlite3_stmt* statement;
        CachedStatement* cached;
        ~Release() {
            if (!cached)
                return;
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
            cached->inUse = false;
        }
    } release{raw, ownStatement ? nullptr : &cached};

    // The values outlive the body, and the bindings are cleared after it: SQLite need not copy.
    int index = 1;
    // Parameters are numbered from 1 in the order of values, and a numbered ?1 written several
    // times in the text takes one value. std::monostate binds NULL.
    for (const Value& value : values) {
        std::visit(
            [&](const auto& bound) {
                using Bound = std::decay_t<decltype(bound)>;
                if constexpr (std::is_same_v<Bound, std::string>)
                    sqlite3_bind_text(raw, index, bound.c_str(), -1, SQLITE_STATIC);
                else if constexpr (std::is_same_v<Bound, std::int64_t>)
                    sqlite3_bind_int64(raw, index, bound);
                else if constexpr (std::is_same_v<Bound, double>)
                    sqlite3_bind_double(raw, index, bound);
                else
                    sqlite3_bind_null(raw, index);
            },
            value);
        ++index;
    }
    // The body steps and reads columns; whether it returns or throws, a kept statement is then
    // reset and its bindings cleared.
    body(raw);
}

// Steps once: SQLITE_ROW is accepted as well as SQLITE_DONE, so a statement that yields rows gives
// its first one and the rest are dropped by the reset.
void MusicDatabase::run(std::string_view sql, const Bindings& values) {
    withStatement(sql, values, [this](sqlite3_stmt* statement) {
        int result = sqlite3_step(statement);
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            throwLastError();
    });
}

// BEGIN IMMEDIATE takes the write lock at the start, so a body that reads and then writes cannot
// run into a busy lock halfway through. A body must not call inTransaction itself, since BEGIN
// inside an open transaction fails. Any exception rolls back and is rethrown as it was.
void MusicDatabase::inTransaction(const std::function<void()>& body) {
    exec("BEGIN IMMEDIATE");
    try {
        body();
        exec("COMMIT");
    } catch (...) {
        try {
            exec("ROLLBACK");
        } catch (const MusicDatabaseError&) {
            // The first error is the one worth passing on.
        }
        throw;
    }
}

// Statements the body runs on this thread share one budget, and the handler is removed when the
// body ends, however it ends.
void MusicDatabase::withinSearchBudget(const std::function<void()>& body) {
    TimeBudget budget(db_.get(), searchBudget_);
    body();
}

// Runs on every open, and each step can be repeated. WAL mode is stored in the file. Lyrics with
// source 'transcript' are purged from lyrics_fts first, because that delete finds its keys in
// lyrics. The song_key column must exist before fillMissingSongKeys reads it.
void MusicDatabase::migrate() {
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    exec(schemaScript);
    exec(fmt::format("INSERT OR IGNORE INTO meta(key, value) VALUES('schema', '{}')", schemaVersion));
    exec("DELETE FROM lyrics_fts WHERE song_key IN (SELECT song_key FROM lyrics WHERE source = "
         "'transcript');\n"
         "DELETE FROM lyrics WHERE source = 'transcript';");
    addSongKeyColumn();
    fillMissingSongKeys();
    foldStoredIndexTexts();
}

// Files made before tracks kept their song key get the column here; its values follow.
void MusicDatabase::addSongKeyColumn() {
    bool present = false;
    withStatement("SELECT 1 FROM pragma_table_info('tracks') WHERE name = 'song_key'", {},
                  [&](sqlite3_stmt* statement) { present = sqlite3_step(statement) == SQLITE_ROW; });
    if (!present)
        exec("ALTER TABLE tracks ADD COLUMN song_key TEXT");
    // The index is created here and not in schemaScript, because on an older table the script
    // would run before the column exists and fail.
    exec("CREATE INDEX IF NOT EXISTS tracks_song_key ON tracks(song_key)");
}

// Keys are worked out while reading and written only after the read statement is reset, all in one
// transaction. Rows are matched by rowid.
void MusicDatabase::fillMissingSongKeys() {
    struct Missing {
        std::int64_t rowid;
        std::string key;
    };
    std::vector<Missing> missing;
    withStatement("SELECT rowid, artist, title FROM tracks WHERE song_key IS NULL", {},
                  [&](sqlite3_stmt* statement) {
                      while (sqlite3_step(statement) == SQLITE_ROW)
                          missing.push_back({sqlite3_column_int64(statement, 0),
                                             songKey(columnText(statement, 1), columnText(statement, 2))});
                  });
    if (missing.empty())
        return;
    inTransaction([&] {
        for (const Missing& row : missing)
            run("UPDATE tracks SET song_key = ? WHERE rowid = ?", {row.key, row.rowid});
    });
}

// Index rows written before the index folded its texts get the folded form once.
void MusicDatabase::foldStoredIndexTexts() {
    // Runs once per file: the marker is written even when no row needed folding.
    bool folded = false;
    withStatement("SELECT 1 FROM meta WHERE key = ?", {std::string(foldedIndexMarker)},
                  [&](sqlite3_stmt* statement) { folded = sqlite3_step(statement) == SQLITE_ROW; });
    if (folded)
        return;
    struct Row {
        std::int64_t rowid;
        std::vector<std::string> texts;
    };
    std::vector<Row> unfolded;
    const std::string pattern = "%" + std::string(dotlessI) + "%";
    // LIKE with the ı pattern picks only index rows that contain the letter in at least one of the
    // five texts.
    withStatement("SELECT rowid, title, artist, album, genre, filename FROM tracks_fts WHERE title LIKE ?1 "
                  "OR artist LIKE ?1 OR album LIKE ?1 OR genre LIKE ?1 OR filename LIKE ?1",
                  {pattern}, [&](sqlite3_stmt* statement) {
                      while (sqlite3_step(statement) == SQLITE_ROW) {
                          Row row{sqlite3_column_int64(statement, 0), {}};
                          // Columns 1 to 5 fill texts[0] to texts[4] as title, artist, album,
                          // genre and filename, the order the UPDATE binds them in.
                          for (int column = 1; column <= 5; ++column)
                              row.texts.push_back(foldedForIndex(columnText(statement, column)));
                          unfolded.push_back(std::move(row));
                      }
                  });
    inTransaction([&] {
        for (const Row& row : unfolded)
            run("UPDATE tracks_fts SET title = ?, artist = ?, album = ?, genre = ?, filename = ? "
                "WHERE rowid = ?",
                {row.texts[0], row.texts[1], row.texts[2], row.texts[3], row.texts[4], row.rowid});
        // The marker goes into the same transaction as the updates, so a failure leaves it out and
        // the next open tries again.
        run("INSERT INTO meta(key, value) VALUES(?, '1')", {std::string(foldedIndexMarker)});
    });
}

// ---- Track rows

MusicDatabase::Bindings MusicDatabase::bindings(const Track& track) {
    // Fifteen values in trackColumnNames order. A missing cover, source or last play binds NULL, a
    // missing file size binds 0, and a NaN duration binds 0.
    auto optionalText = [](const std::optional<std::string>& text) -> Value {
        return text ? Value(*text) : Value(std::monostate());
    };
    return {
        track.path,
        track.title,
        track.artist,
        track.album,
        track.genre,
        track.year,
        json::finiteOrZero(track.duration),
        optionalText(track.coverFile),
        seconds(track.added),
        seconds(track.fileModified),
        track.fileSize.value_or(0),
        track.playCount,
        track.lastPlayed ? Value(seconds(*track.lastPlayed)) : Value(std::monostate()),
        track.rating,
        optionalText(track.sourceURL),
    };
}

// Reads by position, so its statement must select the columns in trackColumnNames order, as
// allTracksSQL and searchTracksSQL do. fileSize is always set here, so a track stored without a
// size reads back with 0.
Track MusicDatabase::track(sqlite3_stmt* statement) {
    Track track;
    track.path = columnText(statement, 0);
    track.title = columnText(statement, 1);
    track.artist = columnText(statement, 2);
    track.album = columnText(statement, 3);
    track.genre = columnText(statement, 4);
    track.year = sqlite3_column_int64(statement, 5);
    track.duration = sqlite3_column_double(statement, 6);
    track.coverFile = optionalColumnText(statement, 7);
    track.added = columnDate(statement, 8);
    track.fileModified = columnDate(statement, 9);
    track.fileSize = sqlite3_column_int64(statement, 10);
    track.playCount = sqlite3_column_int64(statement, 11);
    // A NULL last_played leaves lastPlayed empty rather than reading it as 1970.
    if (!columnIsNull(statement, 12))
        track.lastPlayed = columnDate(statement, 12);
    track.rating = sqlite3_column_int64(statement, 13);
    track.sourceURL = optionalColumnText(statement, 14);
    return track;
}

// Stops at the first step that is not SQLITE_ROW, so an interrupted or failing statement returns
// the rows read so far without throwing.
std::vector<Track> MusicDatabase::query(std::string_view sql, const Bindings& values) {
    std::vector<Track> tracks;
    withStatement(sql, values, [&](sqlite3_stmt* statement) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            tracks.push_back(track(statement));
    });
    return tracks;
}

// The index row is found through fts_map; a path with no mapping is left as it is.
void MusicDatabase::removeFromIndex(const std::string& path) {
    std::optional<std::int64_t> rowid;
    withStatement("SELECT rowid_fts FROM fts_map WHERE path = ?", {path}, [&](sqlite3_stmt* statement) {
        if (sqlite3_step(statement) == SQLITE_ROW)
            rowid = sqlite3_column_int64(statement, 0);
    });
    if (!rowid)
        return;
    run("DELETE FROM tracks_fts WHERE rowid = ?", {*rowid});
    run("DELETE FROM fts_map WHERE path = ?", {path});
}

// Drops the old index row, inserts the folded texts with the file name taken from the path, and
// maps the path to the new rowid. For "/m/Günaydın.mp3" the filename text is "Günaydin.mp3".
void MusicDatabase::reindex(const Track& track) {
    removeFromIndex(track.path);
    run("INSERT INTO tracks_fts(title, artist, album, genre, filename) VALUES(?,?,?,?,?)",
        {foldedForIndex(track.title), foldedForIndex(track.artist), foldedForIndex(track.album),
         foldedForIndex(track.genre), foldedForIndex(lastPathComponent(track.path))});
    // Read right after the index insert, so it is that insert's rowid.
    std::int64_t rowid = sqlite3_last_insert_rowid(db_.get());
    run("INSERT INTO fts_map(path, rowid_fts) VALUES(?, ?)", {track.path, rowid});
}

// ---- Track operations

std::vector<Track> MusicDatabase::allTracks() {
    // A failure gives an empty list, which looks the same as an empty library.
    return queue_->sync([this] {
        try {
            return query(allTracksSQL, {});
        } catch (const MusicDatabaseError&) {
            return std::vector<Track>();
        }
    });
}

// A failure gives 0, as an empty table does.
std::int64_t MusicDatabase::count() {
    return queue_->sync([this] {
        std::int64_t total = 0;
        try {
            withStatement("SELECT COUNT(*) FROM tracks", {}, [&](sqlite3_stmt* statement) {
                if (sqlite3_step(statement) == SQLITE_ROW)
                    total = sqlite3_column_int64(statement, 0);
            });
        } catch (const MusicDatabaseError&) {
            total = 0;
        }
        return total;
    });
}

// An empty FTS query returns at once without touching the queue. In the search SQL, FTS5's bm25
// scores better matches lower, so ordering ascending puts them first, with the weights 10, 6, 4, 3
// and 1 going to title, artist, album, genre and filename. limit bounds the index rows that are
// picked.
std::vector<Track> MusicDatabase::search(std::string_view text, std::int64_t limit) {
    std::string q = ftsQuery(text);
    if (q.empty())
        return {};
    return queue_->sync([&] {
        std::vector<Track> tracks;
        try {
            withinSearchBudget([&] { tracks = query(searchTracksSQL, {q, limit}); });
        } catch (const MusicDatabaseError&) {
            tracks.clear();
        }
        return tracks;
    });
}

// Passing no keys makes every key be computed from artist and title.
bool MusicDatabase::upsert(const std::vector<Track>& tracks) {
    return upsert(tracks, {});
}

// An empty list succeeds without a transaction.
bool MusicDatabase::upsert(const std::vector<Track>& tracks, const std::vector<std::string>& songKeys) {
    if (tracks.empty())
        return true;
    // Worked out on the caller's thread, so the queue is held only for the writes.
    bool keysGiven = songKeys.size() == tracks.size();
    std::vector<Bindings> rows;
    rows.reserve(tracks.size());
    for (std::size_t index = 0; index < tracks.size(); ++index) {
        const Track& track = tracks[index];
        rows.push_back(bindings(track));
        // The key is the 16th binding, filling the song_key placeholder of upsertTrackSQL.
        rows.back().emplace_back(keysGiven ? songKeys[index] : songKey(track.artist, track.title));
    }
    return queue_->sync([&] {
        try {
            // Each row is written and then reindexed; a failure in any of them rolls back every
            // row and every index change.
            inTransaction([&] {
                for (std::size_t index = 0; index < tracks.size(); ++index) {
                    run(upsertTrackSQL, rows[index]);
                    reindex(tracks[index]);
                }
            });
            return true;
        } catch (const MusicDatabaseError&) {
            return false; // rolled back whole
        }
    });
}

// A path that is not stored deletes nothing and still counts as success.
bool MusicDatabase::deletePaths(const std::vector<std::string>& paths) {
    if (paths.empty())
        return true;
    return queue_->sync([&] {
        try {
            inTransaction([&] {
                for (const std::string& path : paths) {
                    removeFromIndex(path);
                    run("DELETE FROM tracks WHERE path = ?", {path});
                }
            });
            return true;
        } catch (const MusicDatabaseError&) {
            return false; // rolled back whole
        }
    });
}

// A path that is not stored changes no row and still returns true; a missing lastPlayed stores
// NULL.
bool MusicDatabase::updateUsage(const std::string& path, std::int64_t playCount,
                                std::optional<Date> lastPlayed, std::int64_t rating) {
    return queue_->sync([&] {
        try {
            run("UPDATE tracks SET play_count=?, last_played=?, rating=? WHERE path=?",
                {playCount, lastPlayed ? Value(seconds(*lastPlayed)) : Value(std::monostate()), rating,
                 path});
            return true;
        } catch (const MusicDatabaseError&) {
            return false;
        }
    });
}

// Returns how many tracks moved, 0 for no moves, and nullopt when the transaction failed and was
// rolled back.
std::optional<std::int64_t> MusicDatabase::moveTracks(const std::vector<PathMove>& moves) {
    if (moves.empty())
        return 0;
    return queue_->sync([&]() -> std::optional<std::int64_t> {
        std::int64_t moved = 0;
        try {
            inTransaction([&] {
                moved = 0;
                for (const PathMove& move : moves) {
                    // The file itself and what lies inside it as a folder; compared as text, so
                    // no character of a path acts as a pattern.
                    const std::string inside = move.from + "/";
                    // With from "/a/b", inside is "/a/b/", so "/a/b" and "/a/b/c.mp3" match but
                    // "/a/bc.mp3" does not.
                    const auto tracks =
                        query(allTracksSQL + " WHERE path = ? OR substr(path, 1, length(?)) = ?",
                              {move.from, inside, inside});
                    for (Track track : tracks) {
                        // movedPath is asked for this one move only; a track it gives no target
                        // for is left where it is.
                        auto target = movedPath(track.path, {move});
                        if (!target)
                            continue;
                        removeFromIndex(track.path);
                        run("DELETE FROM tracks WHERE path = ?", {track.path});
                        // Any row already at the target is dropped with its index entry, so the
                        // moved track takes its place.
                        removeFromIndex(*target);
                        run("DELETE FROM tracks WHERE path = ?", {*target});
                        track.path = std::move(*target);
                        Bindings row = bindings(track);
                        // The key is worked out again from artist and title, because track() does
                        // not read the stored song_key.
                        row.emplace_back(songKey(track.artist, track.title));
                        run(upsertTrackSQL, row);
                        reindex(track);
                        ++moved;
                    }
                }
            });
        } catch (const MusicDatabaseError&) {
            return std::nullopt; // rolled back whole
        }
        return moved;
    });
}

// Maps each path to its modification time, size, added time and duration, in the order FileStamp's
// initializer takes them. A query that cannot be prepared gives an empty map, and a failing step
// ends the loop with the rows read so far.
std::unordered_map<std::string, MusicDatabase::FileStamp> MusicDatabase::fileStamps() {
    return queue_->sync([this] {
        std::unordered_map<std::string, FileStamp> stamps;
        try {
            withStatement("SELECT path, file_modified, file_size, added, duration FROM tracks", {},
                          [&](sqlite3_stmt* statement) {
                              while (sqlite3_step(statement) == SQLITE_ROW)
                                  stamps[columnText(statement, 0)] = {sqlite3_column_double(statement, 1),
                                                                      sqlite3_column_int64(statement, 2),
                                                                      sqlite3_column_double(statement, 3),
                                                                      sqlite3_column_double(statement, 4)};
                          });
        } catch (const MusicDatabaseError&) {
        }
        return stamps;
    });
}

// The text is cut to maximumSearchTextBytes on a character boundary, split into words, folded, and
// each new word becomes a quoted prefix term joined by AND. "Rock rock pop" gives "Rock"* AND
// "pop"*, and the quotes keep words such as AND or NEAR from acting as operators. Text without
// words gives "", which search takes as no results.
std::string MusicDatabase::ftsQuery(std::string_view text) {
    // Each term costs the index a pass over its matches, and repeated terms add nothing.
    std::string query;
    std::unordered_set<std::string> used;
    for (const std::string& word :
         text::alphanumericWords(text::bytePrefixOnCharacterBoundary(text, maximumSearchTextBytes))) {
        // The check comes before the insert, so at most maximumSearchWords distinct words are
        // used.
        if (used.size() == maximumSearchWords)
            break;
        if (!used.insert(text::lowercased(foldedForIndex(word))).second)
            continue;
        if (!query.empty())
            query += " AND ";
        query += '"' + foldedForIndex(word) + "\"*";
    }
    return query;
}

} // namespace ZazidEvoz
