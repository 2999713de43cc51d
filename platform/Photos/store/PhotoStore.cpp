/*
 * Adds media files to a library folder and its index so that the two stay in step, and repairs
 * what an interrupted run left behind. open() resolves the root, creates and holds the folders,
 * opens the index and then runs sweep() before handing the store out. perform() takes each item
 * through a temporary file, inspection, a rename to its final name and an index insert, all within
 * one index transaction. A failure on the way rolls the index back and removes the files written.
 * perform(), sweep() and assets() share m_lock, and file locks keep a sweep away from files still
 * being written.
 */
#include <Photos/store/PhotoStore.h>

#include <Photos/store/Identifier.h>
#include <Photos/store/MediaInspector.h>

#include <Foundation/Device.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace photos {

namespace {

namespace fs = std::filesystem;

// Numbers are padded to at least four digits and simply grow longer beyond that: 7 gives IMG_0007
// and 12345 gives IMG_12345.
std::string baseName(long number)
{
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04ld", number);
    return name;
}

// The number of "IMG_NNNN.EXT" or ".IMG_NNNN.partial"; 0 for any other name.
long fileNumber(const std::string& name)
{
    size_t at = name.starts_with(".IMG_") ? 5 : name.starts_with("IMG_") ? 4 : std::string::npos;
    if (at == std::string::npos)
        return 0;
    long number = 0;
    size_t digits = 0;
    // Stopping at 12 digits keeps the number within a 64-bit long. A longer run then fails the '.'
    // test below, since the next character is still a digit.
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9' && digits < 12; ++at, ++digits)
        number = number * 10 + (name[at] - '0');
    // "IMG_0042.JPG" and ".IMG_0042.partial" both give 42. "IMG_42.JPG" has too few digits and
    // gives 0, like a foreign name.
    return digits >= 4 && at < name.size() && name[at] == '.' ? number : 0;
}

bool isPartial(const std::string& name)
{
    return name.starts_with(".IMG_") && name.ends_with(".partial");
}

// The names in a folder held by `folder`.
std::vector<std::string> entries(int folder)
{
    std::vector<std::string> names;
    // Opens the folder anew instead of using `folder` itself: fdopendir takes over the descriptor,
    // closedir closes it, and reading moves its position. The caller's descriptor stays open and
    // can be listed again.
    int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the sweep handle files in the same sequence each
    // time. As the list is complete before it is returned, a caller may delete files while going
    // through it.
    std::sort(names.begin(), names.end());
    return names;
}

// Partial files count as well, because fileNumber accepts their names, so a number in use by a
// writer is not handed out again. A folder without numbered files gives 0.
long highestFileNumber(int folder)
{
    long highest = 0;
    for (const std::string& name : entries(folder))
        highest = std::max(highest, fileNumber(name));
    return highest;
}

// The source as a message names it.
std::string describe(const AssetCreation& creation)
{
    if (const auto* file = std::get_if<fs::path>(&creation.source))
        return file->filename().string();
    // Only the size can identify in-memory data, so 2048 bytes become "2048 bytes of media data".
    return std::to_string(std::get<std::vector<std::uint8_t>>(creation.source).size()) + " bytes of media data";
}

// Seconds since the Unix epoch with a fraction, the same scale sweep() builds from a file's
// modification time.
double systemNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// `error` is a positive errno value. Callers pass errno after a plain open, and the negated
// descriptor after Device::openBeneath.
StoreError folderError(const char* what, int error)
{
    return StoreError { StoreErrorCode::fileSystem, std::string("cannot open the library folder ") + what + ": " + std::strerror(error) };
}

} // namespace

StoreResult<std::shared_ptr<PhotoStore>> PhotoStore::open(const fs::path& deviceRoot, Options options)
{
    std::error_code ec;
    // Links in the root are resolved once, here. openSource later compares paths with this root as
    // text, so m_root has to be in canonical form.
    const fs::path root = fs::weakly_canonical(deviceRoot, ec);
    if (ec || root.empty())
        return StoreError { StoreErrorCode::fileSystem, "the device root cannot be resolved: " + ec.message() };
    // An O_PATH descriptor cannot be read; it serves as the anchor for the lookups beneath the
    // root. The root must already exist, while the library folders are created below.
    FileDescriptor rootFolder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!rootFolder.valid())
        return folderError("/", errno);
    const std::string indexFolderPath = fs::path(libraryIndexDevicePath).parent_path().string();
    for (const std::string& folder : { indexFolderPath, std::string(libraryMediaDevicePath) }) {
        if (int err = Device::makeFolders(rootFolder.get(), folder))
            return StoreError { StoreErrorCode::fileSystem, "cannot create the library folder " + fs::path(folder).filename().string() + ": " + std::strerror(err) };
    }
    FileDescriptor media(Device::openBeneath(rootFolder.get(), libraryMediaDevicePath, O_RDONLY | O_DIRECTORY));
    if (!media.valid())
        return folderError("DCIM", -media.get());
    FileDescriptor indexFolder(Device::openBeneath(rootFolder.get(), indexFolderPath, O_RDONLY | O_DIRECTORY));
    if (!indexFolder.valid())
        return folderError("PhotoData", -indexFolder.get());
    const std::string indexName = fs::path(libraryIndexDevicePath).filename().string();
    struct stat st;
    // A missing index passes, because fstatat fails and the check is skipped. With
    // AT_SYMLINK_NOFOLLOW a link in the index's place is seen as a link and refused.
    if (::fstatat(indexFolder.get(), indexName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return StoreError { StoreErrorCode::corruptIndex, "the library index " + indexName + " is not a regular file" };
    auto index = LibraryIndex::open(Device::descriptorPath(indexFolder.get()) + "/" + indexName);
    if (!index)
        return index.error();
    // relative_path() strips the leading slash, because joining an absolute path with / would
    // discard the root and keep only the right-hand side.
    auto store = std::make_shared<PhotoStore>(root, root / fs::path(libraryMediaDevicePath).relative_path(), std::move(rootFolder),
        std::move(media), std::move(indexFolder), std::move(index).value(), std::move(options));
    // The sweep needs the finished store with its folder and index. If it fails, the store is
    // dropped and the caller gets the error instead.
    if (auto error = store->sweep())
        return *error;
    return store;
}

PhotoStore::PhotoStore(fs::path root, fs::path media, FileDescriptor rootFolder, FileDescriptor mediaFolder, FileDescriptor indexFolder,
    std::unique_ptr<LibraryIndex> index, Options options)
    : m_root(std::move(root))
    , m_media(std::move(media))
    , m_rootFolder(std::move(rootFolder))
    , m_mediaFolder(std::move(mediaFolder))
    , m_indexFolder(std::move(indexFolder))
    , m_options(std::move(options))
    , m_index(std::move(index))
{
}

int PhotoStore::openAssetFile(const AssetRecord& asset) const
{
    // O_NONBLOCK keeps the open from waiting for a writer if the name turns out to be a named
    // pipe, and O_NOCTTY keeps a terminal from becoming the controlling one.
    return Device::keepRegularFile(Device::openBeneath(m_mediaFolder.get(), "/" + asset.fileName, O_RDONLY | O_NONBLOCK | O_NOCTTY));
}

// The path as seen from the device root; m_root is not part of it.
std::string PhotoStore::deviceFile(const AssetRecord& asset)
{
    return std::string(libraryMediaDevicePath) + "/" + asset.fileName;
}

// Handles numbered files in the media folder that no record names. A leftover partial is deleted;
// a file with a final name, as left when a process ends between publishing and commit, is
// inspected and added to the index. Names outside the numbering pattern are not touched.
StoreStatus PhotoStore::sweep()
{
    std::lock_guard guard(m_lock);
    auto known = m_index->assets(std::nullopt);
    if (!known)
        return known.error();
    std::set<std::string> recorded;
    for (const AssetRecord& asset : known.value())
        recorded.insert(asset.fileName);
    const int folder = m_mediaFolder.get();
    for (const std::string& name : entries(folder)) {
        if (!fileNumber(name) || recorded.count(name))
            continue;
        // A free lock means the writer is gone; a live writer (this process or another) holds it.
        FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        // LOCK_NB makes flock fail at once instead of waiting, so a file in use is skipped. The
        // lock taken here lasts until `file` goes out of scope at the end of the pass, which
        // covers the deletion or the insert below.
        if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (isPartial(name)) {
            ::unlinkat(folder, name.c_str(), 0);
            ++m_sweep.partialsRemoved;
            continue;
        }
        ::fcntl(file.get(), F_SETFL, 0); // blocking reads from here on
        const auto inspected = inspectMedia(file.get(), name);
        if (!inspected)
            continue; // not media: not the library's to remove
        AssetRecord record;
        record.localIdentifier = makeLocalIdentifier();
        record.kind = inspected.value().kind;
        record.fileName = name;
        record.pixelWidth = inspected.value().pixelWidth;
        record.pixelHeight = inspected.value().pixelHeight;
        record.duration = inspected.value().duration;
        // The original creation date is not known at this point, so the modification time stands
        // in for it: 100 s and 500000000 ns become 100.5.
        record.creationDate = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
        // Each adopted file has a transaction of its own, so a failure returns at once but leaves
        // the files adopted before it recorded.
        if (auto error = m_index->begin())
            return *error;
        auto stored = m_index->insert(record);
        if (!stored) {
            m_index->rollback();
            return stored.error();
        }
        if (auto error = m_index->commit())
            return *error;
        ++m_sweep.filesAdopted;
    }
    return std::nullopt;
}

StoreResult<FileDescriptor> PhotoStore::openSource(const AssetCreation& creation) const
{
    const auto* file = std::get_if<fs::path>(&creation.source);
    const fs::path relative = file && file->is_absolute() ? file->lexically_normal().lexically_relative(m_root) : fs::path();
    // A source that is not a path, or is a relative path, leaves `relative` empty. With root /r,
    // the file /r/a/../b.jpg becomes b.jpg and is accepted, while /rx/b.jpg becomes ../rx/b.jpg
    // and is refused.
    if (relative.empty() || *relative.begin() == "..")
        return StoreError { StoreErrorCode::outsideRoot, "refusing a file outside the device: " + (file ? file->filename().string() : std::string()) };
    // Opened beneath the root, so a link in the way cannot lead out of it.
    FileDescriptor source(Device::openBeneath(m_rootFolder.get(), "/" + relative.string(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (!source.valid()) {
        // A failed open leaves the negative error code in the descriptor, which get() still
        // returns. A missing file or parent folder is reported apart from one that exists but
        // cannot be read.
        const int error = -source.get();
        if (error == ENOENT || error == ENOTDIR)
            return StoreError { StoreErrorCode::sourceMissing, "no such file: " + file->filename().string() };
        return StoreError { StoreErrorCode::sourceUnreadable, "cannot read " + file->filename().string() + ": " + std::strerror(error) };
    }
    struct stat info {};
    // Checked on the opened descriptor rather than the path, so the answer holds for the very file
    // that will be copied.
    if (::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return StoreError { StoreErrorCode::sourceUnreadable, "not a regular file: " + file->filename().string() };
    ::fcntl(source.get(), F_SETFL, 0); // blocking reads from here on
    return source;
}

// Adds the whole list or nothing, and returns the records in the order of the creations. An empty
// list returns early, before a file number is reserved.
StoreResult<std::vector<AssetRecord>> PhotoStore::perform(const std::vector<AssetCreation>& creations)
{
    std::lock_guard guard(m_lock);
    if (creations.empty())
        return std::vector<AssetRecord> {};
    // Runs parallel to `creations`: entry i is the open source of creation i, or empty when that
    // one carries its bytes in memory. Opening them first means a bad path fails before the index
    // or the media folder is changed.
    std::vector<std::optional<FileDescriptor>> sources;
    for (const auto& creation : creations) {
        if (!std::holds_alternative<fs::path>(creation.source)) {
            sources.emplace_back();
            continue;
        }
        auto source = openSource(creation);
        if (!source)
            return source.error();
        sources.emplace_back(std::move(source).value());
    }
    const int folder = m_mediaFolder.get();
    // Past every number DCIM holds, whatever the index says (it may be new, restored or reset).
    if (auto error = m_index->raiseFileNumber(highestFileNumber(folder) + 1))
        return *error;
    // One consecutive block for the whole list: if it starts at 42, three creations become
    // IMG_0042 to IMG_0044. The reservation comes before begin(), outside the transaction that
    // abandon() rolls back.
    auto first = m_index->reserveFileNumbers(long(creations.size()));
    if (!first)
        return first.error();
    if (auto error = m_index->begin())
        return *error;

    // `written` has the current name of each file this call created, and abandon() removes those.
    // `held` keeps the finished files open, and with them their locks.
    std::vector<std::string> written;
    std::vector<FileDescriptor> held;
    auto abandon = [&](StoreError error) {
        m_index->rollback();
        removeFiles(folder, written);
        return error;
    };

    // Read once, so items without a creation date of their own all get the same time.
    const double now = m_options.now ? m_options.now() : systemNow();
    std::vector<AssetRecord> records;
    for (std::size_t i = 0; i < creations.size(); ++i) {
        const AssetCreation& creation = creations[i];
        const std::string base = baseName(first.value() + long(i));
        const std::string temporary = "." + base + ".partial";
        FileDescriptor file;
        StoreStatus status;
        if (sources[i])
            status = copyIntoFile(sources[i]->get(), describe(creation), folder, temporary, m_options.faults, file);
        else
            status = writeIntoFile(std::get<std::vector<std::uint8_t>>(creation.source), folder, temporary, m_options.faults, file);
        if (file.valid())
            written.push_back(temporary); // only what this change created is ever removed
        // The name was added to `written` before this test on purpose: a copy that fails halfway
        // has already created its file, and abandon() must find it.
        if (status)
            return abandon({ status->code, describe(creation) + ": " + status->message });

        // The copy is probed, not the source: what is recorded is what the library holds.
        const auto inspected = inspectMedia(file.get(), temporary);
        if (!inspected)
            return abandon({ inspected.error().code, describe(creation) + ": " + inspected.error().message });
        const MediaInfo* info = &inspected.value();
        // The caller states which kind it expects and the content decides. A mismatch abandons the
        // whole list, including items already published.
        if (info->kind != creation.kind)
            return abandon({ StoreErrorCode::wrongKind,
                describe(creation) + (creation.kind == MediaKind::image ? ": expected an image, got a movie" : ": expected a movie, got an image") });

        // The extension follows the detected format, not the source's name: a PNG called photo.jpg
        // ends up as IMG_0042.PNG.
        const std::string final = base + "." + fileExtension(info->format);
        if (auto error = publishFile(folder, temporary, final))
            return abandon(*error);
        // The list must follow the rename, or abandon() would look for the temporary name and
        // leave the published file behind. Until publishFile succeeds the entry still has the
        // temporary name, which is right for that failure.
        written.back() = final;
        // The file now has its final name but no committed record, which is just what sweep()
        // looks for. The lock stops a sweep in another process from adopting it in the meantime.
        held.push_back(std::move(file)); // locked until the change is over

        AssetRecord record;
        record.localIdentifier = creation.localIdentifier.empty() ? makeLocalIdentifier() : creation.localIdentifier;
        record.kind = info->kind;
        record.fileName = final;
        record.pixelWidth = info->pixelWidth;
        record.pixelHeight = info->pixelHeight;
        record.duration = info->duration;
        record.creationDate = creation.creationDate.value_or(now);
        auto stored = m_index->insert(record);
        if (!stored)
            return abandon(stored.error());
        // The record returned by the index is kept, not the one built here, so the caller sees
        // what was stored.
        records.push_back(std::move(stored).value());
    }
    // The last step that can fail. By now `written` contains only final names, and removing them
    // leaves no files without records behind.
    if (auto error = m_index->commit()) {
        removeFiles(folder, written);
        return *error;
    }
    return records;
}

StoreResult<std::vector<AssetRecord>> PhotoStore::assets(std::optional<MediaKind> kind) const
{
    // Waits for a running perform() or sweep(), so the list is not read in the middle of their
    // transaction. An empty `kind` asks for both kinds, as sweep() does.
    std::lock_guard guard(m_lock);
    return m_index->assets(kind);
}

} // namespace photos
