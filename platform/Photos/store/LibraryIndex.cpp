/*
 * Keeps the asset table and the file-number counter in SQLite, turning SQLite failures into
 * StoreError values. open() picks the VFS, sets the journal and sync modes, creates missing tables
 * and checks the columns before handing out an index. Writes that depend on a value read earlier
 * run under BEGIN IMMEDIATE, which takes the write lock first, so two processes cannot act on the
 * same old value. Error text lives in the connection, so it is captured before a rollback or close
 * can replace it.
 */
#include <Photos/store/LibraryIndex.h>

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace photos {

namespace {

// Runs at every open, so each statement must leave existing data alone: OR IGNORE keeps a counter
// that already stands at 8 instead of setting it back to 1.
constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS assets (
    id INTEGER PRIMARY KEY,
    local_identifier TEXT NOT NULL UNIQUE,
    media_type INTEGER NOT NULL CHECK (media_type IN (1, 2)),
    file_name TEXT NOT NULL UNIQUE,
    pixel_width INTEGER NOT NULL,
    pixel_height INTEGER NOT NULL,
    duration REAL NOT NULL,
    creation_date REAL NOT NULL,
    added_order INTEGER NOT NULL UNIQUE
);
CREATE TABLE IF NOT EXISTS counters (
    name TEXT PRIMARY KEY,
    value INTEGER NOT NULL
);
INSERT OR IGNORE INTO counters (name, value) VALUES ('next_file_number', 1);
)sql";

// The column order is a contract with assets(), which reads the columns by position, 0 to 8.
constexpr const char* selectAssets = "SELECT id, local_identifier, media_type, file_name, pixel_width, pixel_height, "
                                     "duration, creation_date, added_order FROM assets";

// A NULL column gives a null pointer, from which a std::string must not be built; it becomes an
// empty string.
std::string textColumn(sqlite3_stmt* s, int column)
{
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? text : "";
}

bool isDamage(int code)
{
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xFF is 11, SQLITE_CORRUPT.
    code &= 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// A prepared statement finalised when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) { m_rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr); }
    // Finalising null does nothing, so a statement that failed to prepare needs no special case.
    // Statements must be gone before the connection closes, or sqlite3_close() refuses with
    // SQLITE_BUSY.
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool prepared() const { return m_rc == SQLITE_OK && m_stmt; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

// The index is opened as "/proc/self/fd/N/Photos.sqlite", N the library folder held open
// beneath the device root. The stock VFS would resolve that magic link to a host path before
// opening (and then the journal by that path); this one keeps the name as given, so the index
// and its journals are always opened through the held folder.
int keepName(sqlite3_vfs*, const char* name, int size, char* out)
{
    // `size` counts the terminating zero, so a name of exactly `size` characters is refused.
    if (std::strlen(name) + 1 > static_cast<size_t>(size))
        return SQLITE_CANTOPEN;
    std::strcpy(out, name);
    return SQLITE_OK;
}

const char* heldFolderVFS()
{
    // The static initialiser registers the VFS once, even with several threads calling. SQLite
    // keeps the pointer, so the struct must be static too. It is a copy of the default VFS with
    // only the name and path function changed, and the 0 leaves the process's default VFS as it
    // was.
    static const char* name = [] {
        static sqlite3_vfs vfs = *sqlite3_vfs_find(nullptr);
        vfs.zName = "tavik-held-folder";
        vfs.xFullPathname = keepName;
        sqlite3_vfs_register(&vfs, 0);
        return vfs.zName;
    }();
    return name;
}

} // namespace

StoreResult<std::unique_ptr<LibraryIndex>> LibraryIndex::open(const std::filesystem::path& file)
{
    sqlite3* db = nullptr;
    // NOMUTEX leaves the connection without a lock of its own, hence the single-owner rule.
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, heldFolderVFS());
    if (rc != SQLITE_OK) {
        StoreError error { isDamage(rc) ? StoreErrorCode::corruptIndex : StoreErrorCode::database,
            "cannot open the library index " + file.filename().string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) };
        // A failed open can still leave a handle that has to be closed, but only after its message
        // has been copied into the error.
        sqlite3_close(db);
        return error;
    }
    sqlite3_extended_result_codes(db, 1);
    // Set before the first statements, so that they too wait up to 5000 ms when another process
    // holds the file.
    sqlite3_busy_timeout(db, 5000);
    // From here the index owns the connection, and an early return closes it.
    std::unique_ptr<LibraryIndex> index(new LibraryIndex(db));
    // The first statements read the file header: a file that is not SQLite fails here.
    for (const char* sql : { "PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL", schema }) {
        if (auto error = index->exec(sql))
            return *error;
    }
    // A SQLite file with someone else's "assets" table is not ours either.
    Statement probe(db, std::string(selectAssets) + " LIMIT 0");
    // Preparing is enough to check that the table has every named column; no row is read. The
    // probe is declared after the index, so it is finalised before an error return closes the
    // connection.
    if (!probe.prepared())
        return StoreError { StoreErrorCode::corruptIndex, "the library index has an unexpected schema: " + std::string(sqlite3_errmsg(db)) };
    return index;
}

LibraryIndex::LibraryIndex(sqlite3* db)
    : m_db(db)
{
}

LibraryIndex::~LibraryIndex()
{
    sqlite3_close(m_db);
}

StoreError LibraryIndex::failure(const char* what) const
{
    const int code = sqlite3_extended_errcode(m_db);
    return StoreError { isDamage(code) ? StoreErrorCode::corruptIndex : StoreErrorCode::database,
        std::string(what) + ": " + sqlite3_errmsg(m_db) };
}

StoreStatus LibraryIndex::exec(const char* sql) const
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure("library index");
    return std::nullopt;
}

StoreResult<long> LibraryIndex::reserveFileNumbers(long count)
{
    // The write lock is held from before the read until the commit. With the counter at 5 and a
    // count of 3, the caller gets 5 (for 5, 6 and 7), 8 is stored, and the next caller starts at
    // 8.
    if (auto error = exec("BEGIN IMMEDIATE"))
        return *error;
    Statement read(m_db, "SELECT value FROM counters WHERE name = 'next_file_number'");
    Statement write(m_db, "UPDATE counters SET value = value + ?1 WHERE name = 'next_file_number'");
    if (!read.prepared() || !write.prepared() || sqlite3_step(read.get()) != SQLITE_ROW) {
        // Taken before rollback(), whose own statement would overwrite the connection's last
        // error.
        auto error = failure("reserving file numbers");
        rollback();
        return error;
    }
    const long first = long(sqlite3_column_int64(read.get(), 0));
    sqlite3_bind_int64(write.get(), 1, count);
    if (sqlite3_step(write.get()) != SQLITE_DONE) {
        auto error = failure("reserving file numbers");
        rollback();
        return error;
    }
    // No rollback here: commit() has done it if it failed.
    if (auto error = commit())
        return *error;
    return first;
}

StoreStatus LibraryIndex::raiseFileNumber(long atLeast)
{
    // The two-argument MAX never lowers the counter: at 8, asking for 5 leaves 8 and asking for 43
    // gives 43. As a single statement it needs no explicit transaction.
    Statement raise(m_db, "UPDATE counters SET value = MAX(value, ?1) WHERE name = 'next_file_number'");
    if (!raise.prepared())
        return failure("raising the file number");
    sqlite3_bind_int64(raise.get(), 1, atLeast);
    if (sqlite3_step(raise.get()) != SQLITE_DONE)
        return failure("raising the file number");
    return std::nullopt;
}

StoreStatus LibraryIndex::begin()
{
    return exec("BEGIN IMMEDIATE");
}

StoreResult<AssetRecord> LibraryIndex::insert(const AssetRecord& record)
{
    // The subquery numbers the row one past the highest added_order, and COALESCE turns the NULL
    // of an empty table into 0, so the first asset gets 1. The id and addedOrder of the given
    // record are ignored.
    Statement insert(m_db,
        "INSERT INTO assets (local_identifier, media_type, file_name, pixel_width, pixel_height, duration, creation_date, added_order) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, (SELECT COALESCE(MAX(added_order), 0) + 1 FROM assets)) "
        "RETURNING id, added_order");
    if (!insert.prepared())
        return failure("adding an asset");
    sqlite3_stmt* s = insert.get();
    sqlite3_bind_text(s, 1, record.localIdentifier.c_str(), -1, SQLITE_TRANSIENT);
    // The enum's number is stored directly, so the values of MediaKind are part of the file format
    // and must stay within the table's CHECK.
    sqlite3_bind_int(s, 2, int(record.kind));
    sqlite3_bind_text(s, 3, record.fileName.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 4, record.pixelWidth);
    sqlite3_bind_int64(s, 5, record.pixelHeight);
    sqlite3_bind_double(s, 6, record.duration);
    sqlite3_bind_double(s, 7, record.creationDate);
    if (sqlite3_step(s) != SQLITE_ROW)
        return failure(("adding " + record.fileName).c_str());
    AssetRecord stored = record;
    stored.id = sqlite3_column_int64(s, 0);
    stored.addedOrder = sqlite3_column_int64(s, 1);
    // The first step returned the RETURNING row; the statement has finished only when a second
    // step reports SQLITE_DONE.
    if (sqlite3_step(s) != SQLITE_DONE)
        return failure("adding an asset");
    return stored;
}

StoreStatus LibraryIndex::commit()
{
    // A commit refused as busy leaves the transaction open, and the next BEGIN would then fail, so
    // it is rolled back here.
    if (auto error = exec("COMMIT")) {
        rollback();
        return error;
    }
    return std::nullopt;
}

void LibraryIndex::rollback()
{
    // Some errors, such as a full disk, can make SQLite roll back by itself; autocommit is then on
    // again and a ROLLBACK would only raise another error.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

StoreResult<std::vector<AssetRecord>> LibraryIndex::assets(std::optional<MediaKind> kind) const
{
    // The ?1 parameter exists only when a kind is given, which is why the bind below has the same
    // condition.
    Statement select(m_db, std::string(selectAssets) + (kind ? " WHERE media_type = ?1" : "") + " ORDER BY added_order");
    if (!select.prepared())
        return failure("reading the library");
    if (kind)
        sqlite3_bind_int(select.get(), 1, int(*kind));
    std::vector<AssetRecord> rows;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = select.get();
        AssetRecord row;
        row.id = sqlite3_column_int64(s, 0);
        row.localIdentifier = textColumn(s, 1);
        const int type = sqlite3_column_int(s, 2);
        row.kind = type == int(MediaKind::video) ? MediaKind::video : MediaKind::image;
        row.fileName = textColumn(s, 3);
        row.pixelWidth = long(sqlite3_column_int64(s, 4));
        row.pixelHeight = long(sqlite3_column_int64(s, 5));
        row.duration = sqlite3_column_double(s, 6);
        row.creationDate = sqlite3_column_double(s, 7);
        row.addedOrder = sqlite3_column_int64(s, 8);
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error, in which case the rows read so far are dropped instead of
    // being returned as a short library.
    if (rc != SQLITE_DONE)
        return failure("reading the library");
    return rows;
}

} // namespace photos
