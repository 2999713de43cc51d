#include <Foundation/Device.h>
#include <Foundation/Faults.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSPathUtilities.h>

#include "FileIO.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Foundation::detail;

namespace {

// The host path of a device path whose last component is not followed if it is a link, so
// removing or moving acts on the link. Nothing for a refused path.
std::optional<std::string> mapPathKeepingLast(std::string_view devicePath, Ref<NSError>* error, bool writing)
{
    auto normal = Device::normalizePath(devicePath);
    if (!normal || *normal == "/")
        return mapPath(devicePath, error, writing);
    auto parent = mapPath(stringByDeletingLastPathComponent(*normal), error, writing);
    if (!parent)
        return std::nullopt;
    return stringByAppendingPathComponent(*parent, lastPathComponent(*normal));
}

// The names in a folder but "." and "..", in the order the folder lists them. 0 or an errno
// value.
int folderEntries(const std::string& host, std::vector<std::string>& names)
{
    DIR* dir = ::opendir(host.c_str());
    if (!dir)
        return errno;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return 0;
}

int removeTree(const std::string& host)
{
    struct stat st;
    if (lstat(host.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(host.c_str()) == 0 ? 0 : errno;
    std::vector<std::string> names;
    if (int err = folderEntries(host, names))
        return err;
    int err = 0;
    for (const auto& name : names)
        if (int e = removeTree(host + "/" + name); e && !err)
            err = e;
    if (err)
        return err;
    return ::rmdir(host.c_str()) == 0 ? 0 : errno;
}

int copyFile(const std::string& from, const std::string& to, mode_t mode)
{
    PlistData bytes;
    if (int err = readWholeFile(from, bytes))
        return err;
    int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    if (fd < 0)
        return errno;
    int err = writeAll(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0 && !err)
        err = errno;
    if (err)
        ::unlink(to.c_str());
    return err;
}

// `from` is followed if it is a link at the top; links inside a copied folder are copied as
// links (their targets are device paths, so they stay valid).
int copyTree(const std::string& from, const std::string& to, bool top)
{
    struct stat st;
    if ((top ? ::stat(from.c_str(), &st) : ::lstat(from.c_str(), &st)) != 0)
        return errno;
    if (S_ISLNK(st.st_mode)) {
        std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
        ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
        if (n < 0)
            return errno;
        target.resize(static_cast<size_t>(n));
        return ::symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    if (!S_ISDIR(st.st_mode))
        return copyFile(from, to, st.st_mode);
    if (::mkdir(to.c_str(), st.st_mode & 0777) != 0)
        return errno;
    std::vector<std::string> names;
    if (int err = folderEntries(from, names))
        return err;
    for (const auto& name : names)
        if (int err = copyTree(from + "/" + name, to + "/" + name, false))
            return err;
    return 0;
}

bool exists(const std::string& host)
{
    struct stat st;
    return ::lstat(host.c_str(), &st) == 0;
}

bool fail(Ref<NSError>* error, int err, std::string_view path, bool writing)
{
    setError(error, fileError(err, path, writing));
    return false;
}

// What a copy and a move check before they touch anything: the source is there, nothing is at
// the destination yet, and the disk has room.
bool canTransfer(const std::string& from, const std::string& to, std::string_view source, std::string_view destination, Ref<NSError>* error)
{
    if (!exists(from))
        return fail(error, ENOENT, source, false);
    if (exists(to))
        return fail(error, EEXIST, destination, true);
    if (Faults::isOn(Fault::diskFull))
        return fail(error, ENOSPC, destination, true);
    return true;
}

// A copy that fails part-way leaves nothing at the destination.
bool copyWhole(const std::string& from, const std::string& to, bool followTopLink, std::string_view destination, Ref<NSError>* error)
{
    if (int err = copyTree(from, to, followTopLink)) {
        removeTree(to);
        return fail(error, err, destination, true);
    }
    return true;
}

} // namespace

Ref<NSFileManager> NSFileManager::defaultManager()
{
    static Ref<NSFileManager>* shared = new Ref<NSFileManager>(make<NSFileManager>());
    return *shared;
}

bool NSFileManager::fileExistsAtPath(std::string_view path) const
{
    return fileExistsAtPath(path, nullptr);
}

bool NSFileManager::fileExistsAtPath(std::string_view path, bool* isDirectory) const
{
    auto host = Device::hostPath(path);
    struct stat st;
    if (!host || ::stat(host->c_str(), &st) != 0)
        return false;
    if (isDirectory)
        *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

bool NSFileManager::createDirectoryAtPath(std::string_view path, bool withIntermediateDirectories, const PlistDictionary*, Ref<NSError>* error) const
{
    auto normal = Device::normalizePath(path);
    if (!normal)
        return mapPath(path, error, true).has_value();
    if (Faults::isOn(Fault::diskFull))
        return fail(error, ENOSPC, path, true);
    std::vector<std::string> chain;
    if (withIntermediateDirectories) {
        for (std::string p = *normal; p != "/"; p = stringByDeletingLastPathComponent(p))
            chain.push_back(p);
        std::reverse(chain.begin(), chain.end());
    } else {
        chain.push_back(*normal);
    }
    for (size_t i = 0; i < chain.size(); ++i) {
        auto host = mapPath(chain[i], error, true);
        if (!host)
            return false;
        if (::mkdir(host->c_str(), 0755) == 0)
            continue;
        int err = errno;
        struct stat st;
        bool last = i + 1 == chain.size();
        if (err == EEXIST && ::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (last && !withIntermediateDirectories)
                return fail(error, EEXIST, path, true);
            continue;
        }
        return fail(error, err, path, true);
    }
    return true;
}

bool NSFileManager::createDirectoryAtURL(const Ref<NSURL>& url, bool withIntermediateDirectories, const PlistDictionary* attributes, Ref<NSError>* error) const
{
    if (!url || !url->isFileURL())
        return fail(error, EINVAL, url ? url->absoluteString() : "", true);
    return createDirectoryAtPath(url->path(), withIntermediateDirectories, attributes, error);
}

bool NSFileManager::createFileAtPath(std::string_view path, const Ref<NSData>& contents, const PlistDictionary*) const
{
    static const Ref<NSData>* empty = new Ref<NSData>(make<NSData>());
    return (contents ? contents : *empty)->writeToFile(path, NSDataWritingAtomic, nullptr);
}

Ref<NSData> NSFileManager::contentsAtPath(std::string_view path) const
{
    return NSData::dataWithContentsOfFile(path);
}

bool NSFileManager::removeItemAtPath(std::string_view path, Ref<NSError>* error) const
{
    auto normal = Device::normalizePath(path);
    if (normal && *normal == "/")
        return fail(error, EPERM, path, true);
    auto host = mapPathKeepingLast(path, error, true);
    if (!host)
        return false;
    if (int err = removeTree(*host))
        return fail(error, err, path, true);
    return true;
}

bool NSFileManager::removeItemAtURL(const Ref<NSURL>& url, Ref<NSError>* error) const
{
    if (!url || !url->isFileURL())
        return fail(error, EINVAL, url ? url->absoluteString() : "", true);
    return removeItemAtPath(url->path(), error);
}

std::optional<std::vector<std::string>> NSFileManager::contentsOfDirectoryAtPath(std::string_view path, Ref<NSError>* error) const
{
    auto host = mapPath(path, error, false);
    if (!host)
        return std::nullopt;
    std::vector<std::string> names;
    if (int err = folderEntries(*host, names)) {
        fail(error, err, path, false);
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool NSFileManager::copyItemAtPath(std::string_view source, std::string_view destination, Ref<NSError>* error) const
{
    auto from = mapPath(source, error, false);
    if (!from)
        return false;
    auto to = mapPathKeepingLast(destination, error, true);
    if (!to || !canTransfer(*from, *to, source, destination, error))
        return false;
    return copyWhole(*from, *to, true, destination, error);
}

bool NSFileManager::copyItemAtURL(const Ref<NSURL>& source, const Ref<NSURL>& destination, Ref<NSError>* error) const
{
    if (!source || !destination || !source->isFileURL() || !destination->isFileURL())
        return fail(error, EINVAL, "", true);
    return copyItemAtPath(source->path(), destination->path(), error);
}

bool NSFileManager::moveItemAtPath(std::string_view source, std::string_view destination, Ref<NSError>* error) const
{
    auto srcNormal = Device::normalizePath(source);
    if (srcNormal && *srcNormal == "/")
        return fail(error, EPERM, source, true);
    auto from = mapPathKeepingLast(source, error, true);
    if (!from)
        return false;
    auto to = mapPathKeepingLast(destination, error, true);
    if (!to || !canTransfer(*from, *to, source, destination, error))
        return false;
    if (::rename(from->c_str(), to->c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return fail(error, errno, destination, true);
    // Across file systems: a copy, then the original goes.
    if (!copyWhole(*from, *to, false, destination, error))
        return false;
    removeTree(*from);
    return true;
}

bool NSFileManager::moveItemAtURL(const Ref<NSURL>& source, const Ref<NSURL>& destination, Ref<NSError>* error) const
{
    if (!source || !destination || !source->isFileURL() || !destination->isFileURL())
        return fail(error, EINVAL, "", true);
    return moveItemAtPath(source->path(), destination->path(), error);
}

std::optional<NSFileAttributes> NSFileManager::attributesOfItemAtPath(std::string_view path, Ref<NSError>* error) const
{
    auto host = mapPath(path, error, false);
    if (!host)
        return std::nullopt;
    struct stat st;
    if (::stat(host->c_str(), &st) != 0) {
        fail(error, errno, path, false);
        return std::nullopt;
    }
    NSFileAttributes attributes;
    attributes.fileSize = static_cast<std::uint64_t>(st.st_size);
    attributes.fileModificationDate = NSDate::dateWithTimeIntervalSince1970(
        static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9);
    attributes.fileType = S_ISREG(st.st_mode) ? NSFileAttributes::Type::regular
        : S_ISDIR(st.st_mode)                 ? NSFileAttributes::Type::directory
                                              : NSFileAttributes::Type::other;
    attributes.filePosixPermissions = st.st_mode & 07777;
    return attributes;
}

std::vector<Ref<NSURL>> NSFileManager::URLsForDirectory(unsigned long directory, unsigned long domainMask) const
{
    std::vector<Ref<NSURL>> urls;
    for (auto& path : NSSearchPathForDirectoriesInDomains(directory, domainMask, true))
        urls.push_back(NSURL::fileURLWithPath(path, true));
    return urls;
}

Ref<NSURL> NSFileManager::temporaryDirectory() const
{
    return NSURL::fileURLWithPath(NSTemporaryDirectory(), true);
}
