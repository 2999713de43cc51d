#include <Photos/store/PhotoStore.h>

#include <Photos/store/Identifier.h>
#include <Photos/store/MediaInspector.h>

#include <chrono>
#include <cstdio>

namespace photos {

namespace {

namespace fs = std::filesystem;

// A device path ("/var/...") under a host root.
fs::path under(const fs::path& root, const char* devicePath)
{
    return root / fs::path(devicePath).relative_path();
}

bool isInside(const fs::path& root, const fs::path& path)
{
    auto relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

std::string baseName(long number)
{
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04ld", number);
    return name;
}

// The source as a message names it.
std::string describe(const AssetCreation& creation)
{
    if (const auto* file = std::get_if<fs::path>(&creation.source))
        return file->filename().string();
    return std::to_string(std::get<std::vector<std::uint8_t>>(creation.source).size()) + " bytes of media data";
}

double systemNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

StoreResult<std::shared_ptr<PhotoStore>> PhotoStore::open(const fs::path& deviceRoot, Options options)
{
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(deviceRoot, ec);
    if (ec || root.empty())
        return StoreError { StoreErrorCode::fileSystem, "the device root cannot be resolved: " + ec.message() };
    const fs::path indexFile = under(root, libraryIndexDevicePath);
    const fs::path media = under(root, libraryMediaDevicePath);
    for (const auto& folder : { indexFile.parent_path(), media }) {
        fs::create_directories(folder, ec);
        if (ec)
            return StoreError { StoreErrorCode::fileSystem, "cannot create the library folder " + folder.filename().string() + ": " + ec.message() };
    }
    auto index = LibraryIndex::open(indexFile);
    if (!index)
        return index.error();
    return std::make_shared<PhotoStore>(root, media, std::move(index).value(), std::move(options));
}

PhotoStore::PhotoStore(fs::path root, fs::path media, std::unique_ptr<LibraryIndex> index, Options options)
    : m_root(std::move(root))
    , m_media(std::move(media))
    , m_options(std::move(options))
    , m_index(std::move(index))
{
}

std::string PhotoStore::deviceFile(const AssetRecord& asset)
{
    return std::string(libraryMediaDevicePath) + "/" + asset.fileName;
}

StoreStatus PhotoStore::checkSource(const AssetCreation& creation) const
{
    const auto* file = std::get_if<fs::path>(&creation.source);
    if (!file)
        return std::nullopt;
    std::error_code ec;
    // Resolves links and "..", so neither can lead out of the root.
    const fs::path resolved = file->is_absolute() ? fs::weakly_canonical(*file, ec) : fs::path();
    if (ec || resolved.empty() || !isInside(m_root, resolved))
        return StoreError { StoreErrorCode::outsideRoot, "refusing a file outside the device: " + file->filename().string() };
    return std::nullopt;
}

StoreResult<std::vector<AssetRecord>> PhotoStore::perform(const std::vector<AssetCreation>& creations)
{
    std::lock_guard guard(m_lock);
    if (creations.empty())
        return std::vector<AssetRecord> {};
    for (const auto& creation : creations) {
        if (auto error = checkSource(creation))
            return *error;
    }
    auto first = m_index->reserveFileNumbers(long(creations.size()));
    if (!first)
        return first.error();
    if (auto error = m_index->begin())
        return *error;

    std::vector<fs::path> written;
    auto abandon = [&](StoreError error) {
        m_index->rollback();
        removeFiles(written);
        return error;
    };

    const double now = m_options.now ? m_options.now() : systemNow();
    std::vector<AssetRecord> records;
    for (std::size_t i = 0; i < creations.size(); ++i) {
        const AssetCreation& creation = creations[i];
        const std::string base = baseName(first.value() + long(i));
        const fs::path temporary = m_media / ("." + base + ".partial");
        written.push_back(temporary);
        StoreStatus status;
        if (const auto* file = std::get_if<fs::path>(&creation.source))
            status = copyIntoFile(*file, temporary, m_options.faults);
        else
            status = writeIntoFile(std::get<std::vector<std::uint8_t>>(creation.source), temporary, m_options.faults);
        if (status)
            return abandon({ status->code, describe(creation) + ": " + status->message });

        // The copy is probed, not the source: what is recorded is what the library holds.
        const auto inspected = inspectMedia(temporary);
        if (!inspected)
            return abandon({ inspected.error().code, describe(creation) + ": " + inspected.error().message });
        const MediaInfo* info = &inspected.value();
        if (info->kind != creation.kind)
            return abandon({ StoreErrorCode::wrongKind,
                describe(creation) + (creation.kind == MediaKind::image ? ": expected an image, got a movie" : ": expected a movie, got an image") });

        const fs::path final = m_media / (base + "." + fileExtension(info->format));
        if (auto error = publishFile(temporary, final))
            return abandon(*error);
        written.push_back(final);

        AssetRecord record;
        record.localIdentifier = creation.localIdentifier.empty() ? makeLocalIdentifier() : creation.localIdentifier;
        record.kind = info->kind;
        record.fileName = final.filename().string();
        record.pixelWidth = info->pixelWidth;
        record.pixelHeight = info->pixelHeight;
        record.duration = info->duration;
        record.creationDate = creation.creationDate.value_or(now);
        auto stored = m_index->insert(record);
        if (!stored)
            return abandon(stored.error());
        records.push_back(std::move(stored).value());
    }
    if (auto error = m_index->commit()) {
        removeFiles(written);
        return *error;
    }
    return records;
}

StoreResult<std::vector<AssetRecord>> PhotoStore::assets(std::optional<MediaKind> kind) const
{
    std::lock_guard guard(m_lock);
    return m_index->assets(kind);
}

} // namespace photos
