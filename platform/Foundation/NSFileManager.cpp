#include <Foundation/Device.h>
#include <Foundation/Faults.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSPathUtilities.h>

#include "FileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Foundation::detail;

// Every operation acts on descriptors: the folder holding the last component is opened
// confined beneath the device root (Device::openParent), and each later step is an *at() call
// relative to it that never follows the last component, so no link or rename race reaches a
// host file outside the root. Folders are walked the same way, one descriptor per level,
// opened with O_NOFOLLOW.

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) { }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int error() const { return m_fd < 0 ? -m_fd : 0; } // for a descriptor made from a -errno result

private:
    int m_fd;
};

// An entry named by a device path: its folder's descriptor and its name in it.
struct Entry {
    Descriptor folder;
    std::string name;
};

bool fail(Ref<NSError>* error, int err, std::string_view path, bool writing)
{
    setError(error, fileError(err, path, writing));
    return false;
}

// A path that normalises to nothing (relative, or climbing above "/") is an invalid name.
int entryOf(std::string_view devicePath, Entry& entry)
{
    if (!Device::normalizePath(devicePath))
        return EXDEV;
    entry.folder = Descriptor(Device::openParent(devicePath, entry.name));
    return entry.folder.error();
}

bool entryExists(const Entry& entry, struct stat* st = nullptr)
{
    struct stat ignored;
    return ::fstatat(entry.folder.get(), entry.name.c_str(), st ? st : &ignored, AT_SYMLINK_NOFOLLOW) == 0;
}

// The names in a folder, without "." and "..".
int namesIn(int folder, std::vector<std::string>& names)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return errno;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return 0;
}

// Removes `name` in `folder`: a link or file itself, a folder with everything in it. A folder
// swapped for a link meanwhile is not entered (O_NOFOLLOW); the link is removed instead.
int removeAt(int folder, const std::string& name)
{
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(folder, name.c_str(), 0) == 0 ? 0 : errno;
    Descriptor inside(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!inside.valid())
        return errno == ELOOP || errno == ENOTDIR ? (::unlinkat(folder, name.c_str(), 0) == 0 ? 0 : errno) : errno;
    std::vector<std::string> names;
    int err = namesIn(inside.get(), names);
    for (const std::string& child : names)
        if (int e = removeAt(inside.get(), child); e && !err)
            err = e;
    if (err)
        return err;
    return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int copyFileContents(int from, int to)
{
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (int err = writeAll(to, buffer, static_cast<size_t>(n)))
            return err;
    }
}

// Copies the file or folder open as `source` to the new entry `name` in `folder`. Links inside
// a copied folder are copied as links (their targets are device paths, so they stay valid);
// only regular files, folders and links are copied.
int copyInto(int source, const struct stat& st, int folder, const std::string& name)
{
    if (S_ISREG(st.st_mode)) {
        Descriptor out(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777));
        if (!out.valid())
            return errno;
        return copyFileContents(source, out.get());
    }
    if (!S_ISDIR(st.st_mode))
        return EINVAL;
    if (::mkdirat(folder, name.c_str(), st.st_mode & 0777) != 0)
        return errno;
    Descriptor copy(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!copy.valid())
        return errno;
    std::vector<std::string> names;
    if (int err = namesIn(source, names))
        return err;
    for (const std::string& child : names) {
        struct stat cst;
        if (::fstatat(source, child.c_str(), &cst, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        if (S_ISLNK(cst.st_mode)) {
            std::string target(static_cast<size_t>(cst.st_size) + 1, '\0');
            const ssize_t n = ::readlinkat(source, child.c_str(), target.data(), target.size());
            if (n < 0)
                return errno;
            target.resize(static_cast<size_t>(n));
            if (::symlinkat(target.c_str(), copy.get(), child.c_str()) != 0)
                return errno;
            continue;
        }
        Descriptor inner(::openat(source, child.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!inner.valid())
            return errno;
        if (::fstat(inner.get(), &cst) != 0)
            return errno;
        if (S_ISREG(cst.st_mode))
            ::fcntl(inner.get(), F_SETFL, 0);
        if (int err = copyInto(inner.get(), cst, copy.get(), child))
            return err;
    }
    return 0;
}

// What a copy and a move check before they touch anything: nothing is at the destination yet
// and the disk has room.
bool canCreate(const Entry& to, std::string_view destination, Ref<NSError>* error)
{
    if (entryExists(to))
        return fail(error, EEXIST, destination, true);
    if (Faults::isOn(Fault::diskFull))
        return fail(error, ENOSPC, destination, true);
    return true;
}

// A copy that fails part-way leaves nothing at the destination.
bool copyWhole(int source, const struct stat& st, const Entry& to, std::string_view destination, Ref<NSError>* error)
{
    if (int err = copyInto(source, st, to.folder.get(), to.name)) {
        removeAt(to.folder.get(), to.name);
        return fail(error, err, destination, true);
    }
    return true;
}

// Something (a folder, a file, a link as the device reads it) at a path, opened confined; the
// final link is followed, beneath the root.
Descriptor openFollowing(std::string_view devicePath, struct stat& st)
{
    Descriptor fd(Device::openFile(devicePath, O_PATH));
    if (fd.valid() && ::fstat(fd.get(), &st) != 0)
        return Descriptor(-errno);
    return fd;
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
    struct stat st;
    if (!openFollowing(path, st).valid())
        return false;
    if (isDirectory)
        *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

bool NSFileManager::createDirectoryAtPath(std::string_view path, bool withIntermediateDirectories, const PlistDictionary*, Ref<NSError>* error) const
{
    auto normal = Device::normalizePath(path);
    if (!normal)
        return fail(error, EXDEV, path, true);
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
        Entry entry;
        if (int err = entryOf(chain[i], entry))
            return fail(error, err, path, true);
        if (::mkdirat(entry.folder.get(), entry.name.c_str(), 0755) == 0)
            continue;
        const int err = errno;
        // Something is there: a folder (or a link to one inside the device) will do.
        struct stat st;
        const bool last = i + 1 == chain.size();
        if (err == EEXIST && openFollowing(chain[i], st).valid() && S_ISDIR(st.st_mode)) {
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
    Entry entry;
    if (int err = entryOf(path, entry))
        return fail(error, err, path, true);
    if (int err = removeAt(entry.folder.get(), entry.name))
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
    if (!Device::normalizePath(path)) {
        fail(error, EXDEV, path, false);
        return std::nullopt;
    }
    Descriptor folder(Device::openFile(path, O_RDONLY | O_DIRECTORY));
    std::vector<std::string> names;
    if (int err = folder.valid() ? namesIn(folder.get(), names) : folder.error()) {
        fail(error, err, path, false);
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool NSFileManager::copyItemAtPath(std::string_view source, std::string_view destination, Ref<NSError>* error) const
{
    if (!Device::normalizePath(source))
        return fail(error, EXDEV, source, false);
    // The source is read through a final link (as the device reads it); regular files and
    // folders only, opened without waiting on a FIFO.
    Descriptor from(Device::openFile(source, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (!from.valid())
        return fail(error, from.error(), source, false);
    struct stat st;
    if (::fstat(from.get(), &st) != 0)
        return fail(error, errno, source, false);
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return fail(error, EINVAL, source, false);
    ::fcntl(from.get(), F_SETFL, 0);
    Entry to;
    if (int err = entryOf(destination, to))
        return fail(error, err, destination, true);
    if (!canCreate(to, destination, error))
        return false;
    return copyWhole(from.get(), st, to, destination, error);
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
    Entry from, to;
    if (int err = entryOf(source, from))
        return fail(error, err, source, true);
    if (int err = entryOf(destination, to))
        return fail(error, err, destination, true);
    struct stat st;
    if (!entryExists(from, &st))
        return fail(error, ENOENT, source, false);
    if (!canCreate(to, destination, error))
        return false;
    // The entry itself moves (a link stays a link), never onto something that appeared meanwhile.
    if (::renameat2(from.folder.get(), from.name.c_str(), to.folder.get(), to.name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EXDEV)
        return fail(error, errno, destination, true);
    // Across file systems: a copy, then the original goes. A link moves as a link.
    if (S_ISLNK(st.st_mode)) {
        std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
        const ssize_t n = ::readlinkat(from.folder.get(), from.name.c_str(), target.data(), target.size());
        if (n < 0)
            return fail(error, errno, source, false);
        target.resize(static_cast<size_t>(n));
        if (::symlinkat(target.c_str(), to.folder.get(), to.name.c_str()) != 0)
            return fail(error, errno, destination, true);
    } else {
        Descriptor item(::openat(from.folder.get(), from.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!item.valid() || ::fstat(item.get(), &st) != 0)
            return fail(error, errno, source, false);
        ::fcntl(item.get(), F_SETFL, 0);
        if (!copyWhole(item.get(), st, to, destination, error))
            return false;
    }
    removeAt(from.folder.get(), from.name);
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
    if (!Device::normalizePath(path)) {
        fail(error, EXDEV, path, false);
        return std::nullopt;
    }
    struct stat st;
    if (Descriptor item = openFollowing(path, st); !item.valid()) {
        fail(error, item.error(), path, false);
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
