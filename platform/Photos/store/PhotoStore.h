#pragma once
// The photo library's engine: an SQLite index beside the media files, over host paths.
//
// Layout, under the device root:
//   /var/mobile/Media/PhotoData/Photos.sqlite     the index (see LibraryIndex.h)
//   /var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG  the media, numbered in the order they were
//                                                 added; a number is never handed out twice
//                                                 (past 9999 the number simply grows a digit)
//
// A change is a list of creations applied as one transaction: every file is written under a
// temporary name, synced and given its final name, then every row is inserted and the whole is
// committed. When anything fails (a source that is missing, unreadable, not media or of the
// wrong kind, a full disk, an SQLite error) the transaction is rolled back and every file the
// change wrote is removed, so an asset's row never exists without its complete file and a
// failed change leaves nothing behind but the file numbers it used up. Readers only ever see
// committed changes.
//
// Sources are host paths that must lie inside the device root (after resolving links); others
// are refused before anything is written. The store never deletes a file it did not write in
// the failing change, and a damaged index is reported (corruptIndex), never repaired or removed.
//
// Thread-safe: every operation is serialised on the store's own lock.
#include <Photos/store/AssetRecord.h>
#include <Photos/store/LibraryIndex.h>
#include <Photos/store/MediaFiles.h>
#include <Photos/store/StoreError.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace photos {

// Device paths of the library.
inline constexpr const char* libraryIndexDevicePath = "/var/mobile/Media/PhotoData/Photos.sqlite";
inline constexpr const char* libraryMediaDevicePath = "/var/mobile/Media/DCIM/100APPLE";

struct AssetCreation {
    // A file to copy (a host path inside the device root).
    AssetCreation(MediaKind kind, std::filesystem::path file, std::string localIdentifier = {},
        std::optional<double> creationDate = std::nullopt)
        : kind(kind), source(std::move(file)), localIdentifier(std::move(localIdentifier)), creationDate(creationDate)
    {
    }
    // Encoded bytes (JPEG, PNG, movie) to write.
    AssetCreation(MediaKind kind, std::vector<std::uint8_t> bytes, std::string localIdentifier = {},
        std::optional<double> creationDate = std::nullopt)
        : kind(kind), source(std::move(bytes)), localIdentifier(std::move(localIdentifier)), creationDate(creationDate)
    {
    }

    MediaKind kind; // what the source must turn out to be
    std::variant<std::filesystem::path, std::vector<std::uint8_t>> source;
    std::string localIdentifier;        // empty: a new one is made
    std::optional<double> creationDate; // seconds since 1970; absent: the time of the change
};

class PhotoStore {
public:
    struct Options {
        WriteFaults faults;
        // Seconds since 1970, read once per change; absent: the system clock.
        std::function<double()> now;
    };

    // Opens (creating when absent) the library of the device at `deviceRoot`, a host folder.
    static StoreResult<std::shared_ptr<PhotoStore>> open(const std::filesystem::path& deviceRoot, Options options = {});

    // Applies `creations` as one change; the records of the new assets, in the given order.
    // An empty change succeeds and touches nothing.
    StoreResult<std::vector<AssetRecord>> perform(const std::vector<AssetCreation>& creations);

    // Committed assets (of one kind when given), in added order.
    StoreResult<std::vector<AssetRecord>> assets(std::optional<MediaKind> kind = std::nullopt) const;

    const std::filesystem::path& deviceRoot() const { return m_root; }
    // Where an asset's file lives: on the host, and as the device names it.
    std::filesystem::path hostFile(const AssetRecord& asset) const { return m_media / asset.fileName; }
    static std::string deviceFile(const AssetRecord& asset);

    PhotoStore(std::filesystem::path root, std::filesystem::path media, std::unique_ptr<LibraryIndex> index, Options options);

private:
    StoreStatus checkSource(const AssetCreation& creation) const;

    const std::filesystem::path m_root;  // canonical
    const std::filesystem::path m_media; // the DCIM folder
    const Options m_options;
    mutable std::mutex m_lock;
    std::unique_ptr<LibraryIndex> m_index; // guarded by m_lock
};

} // namespace photos
