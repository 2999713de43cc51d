#pragma once
// The photo library's engine: an SQLite index beside the media files, confined to the device.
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
// Every file is reached beneath the device root by the kernel (Device::openBeneath): the
// library folders are opened once, at open, and every later step names files relative to those
// descriptors, the index included (SQLite opens it through the held folder), so links and
// renames cannot lead a write outside. Sources are host paths inside the device root, opened
// the same way; others are refused before anything is written.
//
// File names never collide with what DCIM already holds: at open the counter is raised past
// every IMG_NNNN name in the folder, and a name taken meanwhile (another process, a restored
// file) makes the change move on to the next number.
//
// At open, leftovers of interrupted changes are swept: a temporary ".IMG_NNNN.partial" whose
// writer is gone (its lock is free) is removed, and a complete media file with no row (the
// writer died between naming it and committing) is adopted: inspected like any new file and
// added with its file's time, so a capture the user saw is not lost. Files in DCIM that are not
// media are left alone. The store never deletes a file it did not write in the failing change,
// and a damaged index is reported (corruptIndex), never repaired or removed.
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
    // Where an asset's file lives, as the device names it.
    static std::string deviceFile(const AssetRecord& asset);
    // An asset's file for reading, opened beneath the DCIM folder (no name or link leads out of
    // it); regular files only, refused at once otherwise. The descriptor, or -errno.
    int openAssetFile(const AssetRecord& asset) const;

    PhotoStore(std::filesystem::path root, std::filesystem::path media, FileDescriptor rootFolder, FileDescriptor mediaFolder,
        FileDescriptor indexFolder, std::unique_ptr<LibraryIndex> index, Options options);

    // What the last open's sweep did, for tests and the log.
    struct Sweep {
        int partialsRemoved = 0;
        int filesAdopted = 0;
    };
    Sweep lastSweep() const { return m_sweep; }

private:
    StoreResult<FileDescriptor> openSource(const AssetCreation& creation) const;
    StoreStatus sweep();

    const std::filesystem::path m_root;  // canonical
    const std::filesystem::path m_media; // the DCIM folder
    const FileDescriptor m_rootFolder;   // O_PATH, the device root
    const FileDescriptor m_mediaFolder;  // the DCIM folder, opened beneath the root
    const FileDescriptor m_indexFolder;  // PhotoData, held while the index is open
    Sweep m_sweep;
    const Options m_options;
    mutable std::mutex m_lock;
    std::unique_ptr<LibraryIndex> m_index; // guarded by m_lock
};

} // namespace photos
