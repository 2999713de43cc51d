#pragma once
// The library's SQLite index: one table of assets and one of counters (the next file number,
// which only ever grows, so a file name is never handed out twice even after a failed change).
//
// The index is opened in write-ahead-log mode with full syncs. A file that is not a library
// index (not SQLite, damaged pages, a foreign schema) gives a corruptIndex error, at open or at
// the first operation that meets the damage; the file itself is left alone.
//
// Not thread-safe: one owner (PhotoStore) serialises every call. Other processes may use the
// same file; SQLite's locking keeps them apart and a busy index is waited on for a few seconds.
#include <Photos/store/AssetRecord.h>
#include <Photos/store/StoreError.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace photos {

class LibraryIndex {
public:
    // Creates the file and its schema when absent. `file` is opened as named, without resolving
    // links in it (it names the file through a held folder); the file itself must not be a link.
    static StoreResult<std::unique_ptr<LibraryIndex>> open(const std::filesystem::path& file);
    ~LibraryIndex();
    LibraryIndex(const LibraryIndex&) = delete;
    LibraryIndex& operator=(const LibraryIndex&) = delete;

    // Reserves `count` consecutive file numbers in a transaction of its own, committed before
    // it returns, and hands back the first. Must not be called inside begin()/commit().
    StoreResult<long> reserveFileNumbers(long count);
    // Makes the next number handed out at least `atLeast` (numbers of files found in the folder).
    StoreStatus raiseFileNumber(long atLeast);

    // One change: begin(), insert()..., then commit() or rollback(). A failed commit has rolled
    // back already.
    StoreStatus begin();
    // Stores the record; the result carries its id and added order.
    StoreResult<AssetRecord> insert(const AssetRecord& record);
    StoreStatus commit();
    void rollback();

    // Every committed asset (of one kind, when given), in added order.
    StoreResult<std::vector<AssetRecord>> assets(std::optional<MediaKind> kind) const;

private:
    explicit LibraryIndex(sqlite3* db);
    StoreStatus exec(const char* sql) const;
    StoreError failure(const char* what) const;

    sqlite3* m_db;
};

} // namespace photos
