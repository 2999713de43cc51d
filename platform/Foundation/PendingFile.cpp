/*
 * Creates a locked temporary file in the target's folder, lets the caller write through its
 * descriptor, and then renames or removes it. The object owns both descriptors and, while m_linked
 * is true, the temporary name as well. Early returns in create() rely on the destructor to undo
 * whatever the local object has gained so far. Calls run create, write, commit; a second commit
 * gets EBADF.
 */
#include <Foundation/PendingFile.h>

#include <Foundation/Device.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Foundation {
namespace {

constexpr int suffixLength = 6;

// Temporary files of `name` whose writer is gone (killed mid-write): a live writer holds its
// file's lock, so only files whose lock is free are removed.
void sweepAbandoned(int folder, const std::string& name)
{
    const std::string prefix = "." + name + ".";
    // Opened anew because closedir() closes the descriptor it was given, while `folder` still
    // belongs to the caller.
    int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    // Names are gathered first, so the folder is not changed while readdir() walks it.
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view candidate = entry->d_name;
        if (candidate.size() != prefix.size() + suffixLength || !candidate.starts_with(prefix))
            continue;
        // O_NONBLOCK keeps a FIFO of a matching name from hanging the open; O_NOFOLLOW refuses a
        // link.
        int file = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0)
            continue;
        struct stat st;
        if (::fstat(file, &st) == 0 && S_ISREG(st.st_mode) && ::flock(file, LOCK_EX | LOCK_NB) == 0)
            stale.emplace_back(candidate);
        ::close(file);
    }
    ::closedir(dir);
    for (const std::string& file : stale)
        ::unlinkat(folder, file.c_str(), 0);
}

} // namespace

int PendingFile::create(std::string_view devicePath, PendingFile& out)
{
    PendingFile pending;
    int folder = Device::openParent(devicePath, pending.m_name);
    // A negative result is an errno value with its sign turned.
    if (folder < 0)
        return -folder;
    pending.m_folder = folder;
    sweepAbandoned(folder, pending.m_name);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100 && pending.m_file < 0; ++attempt) {
        std::uint8_t random[suffixLength];
        if (::getentropy(random, sizeof random) != 0)
            return errno;
        pending.m_temporary = "." + pending.m_name + ".";
        // sizeof counts the closing NUL, so the divisor is 62: byte 200 picks index 14, 'O'.
        for (std::uint8_t r : random)
            pending.m_temporary += letters[r % (sizeof letters - 1)];
        pending.m_file = ::openat(folder, pending.m_temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name collision is worth another attempt with new letters.
        if (pending.m_file < 0 && errno != EEXIST)
            return errno;
    }
    if (pending.m_file < 0)
        return EEXIST;
    // Set before locking, so that a failed flock() still removes the file.
    pending.m_linked = true;
    // Held until the file is renamed or removed: tells a live write from a killed one's debris.
    if (::flock(pending.m_file, LOCK_EX) != 0)
        return errno;
    out = std::move(pending);
    return 0;
}

PendingFile::PendingFile(PendingFile&& other) noexcept
{
    *this = std::move(other);
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept
{
    if (this != &other) {
        // Whatever this object held goes first; `other` is left with nothing to unlink or close.
        discard();
        close();
        m_folder = std::exchange(other.m_folder, -1);
        m_file = std::exchange(other.m_file, -1);
        m_name = std::move(other.m_name);
        m_temporary = std::move(other.m_temporary);
        m_linked = std::exchange(other.m_linked, false);
    }
    return *this;
}

PendingFile::~PendingFile()
{
    // The unlink needs the folder's descriptor, so it comes before close().
    discard();
    close();
}

int PendingFile::commit(bool replace)
{
    if (m_file < 0 || !m_linked)
        return EBADF;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    int err = ::fsync(m_file) == 0 ? 0 : errno;
    if (err == 0) {
        const int renamed = replace ? ::renameat(m_folder, m_temporary.c_str(), m_folder, m_name.c_str())
                                    : ::renameat2(m_folder, m_temporary.c_str(), m_folder, m_name.c_str(), RENAME_NOREPLACE);
        if (renamed != 0)
            err = errno;
    }
    if (err != 0) {
        discard();
        return err;
    }
    // The temporary name is gone now, so the destructor must not unlink it.
    m_linked = false;
    ::fsync(m_folder);
    return 0;
}

void PendingFile::discard()
{
    if (m_linked && m_folder >= 0)
        ::unlinkat(m_folder, m_temporary.c_str(), 0);
    m_linked = false;
}

void PendingFile::close()
{
    if (m_file >= 0)
        ::close(m_file);
    if (m_folder >= 0)
        ::close(m_folder);
    m_file = m_folder = -1;
}

} // namespace Foundation
