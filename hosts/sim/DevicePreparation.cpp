/*
 * Brings a device root up to date from a staged image, and can empty it again. prepareDevice()
 * opens the root once and walks the image, making folders and asking deviceFileTime() about each
 * regular file; a missing or older copy goes to copyOnto(), which stamps it with the staged time
 * so that the next run skips it. The first folder or copy that fails stops the walk, with `error`
 * set and `ok` still false.
 */
#include "DevicePreparation.h"

#include <Foundation/Device.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Copies one staged file onto the device beneath `rootFD`: every folder on the way is reached
// confined to the root, and the file goes in under a temporary name renamed over the target,
// so a link already at the target (or on the way) is replaced or resolved inside the root,
// never followed out. 0 or an errno value.
int copyOnto(int rootFD, const fs::path& source, const fs::path& relative, const struct timespec& stagedTime)
{
    const std::string devicePath = "/" + relative.string();
    const std::string parentPath = "/" + relative.parent_path().string();
    if (int err = Device::makeFolders(rootFD, parentPath))
        return err;
    int folder = Device::openBeneath(rootFD, parentPath, O_RDONLY | O_DIRECTORY);
    // A negative descriptor is a negated errno value, turned back here into this function's own
    // kind of result.
    if (folder < 0)
        return -folder;
    const std::string name = relative.filename().string();
    // The temporary file lies in the target's own folder, so the final rename swaps the file in
    // one step. For "a.plist" it is ".a.plist.staging".
    const std::string temporary = "." + name + ".staging";
    int err = 0;
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    int out = in < 0 ? -1 : ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (in < 0 || out < 0)
        err = errno;
    std::vector<char> buffer(1 << 16);
    while (err == 0) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        // write() may take fewer bytes than asked, so the rest goes out again from `done`; an
        // interrupted write adds nothing and is retried.
        for (ssize_t done = 0; err == 0 && done < n;) {
            ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno != EINTR)
                err = errno;
            done += w > 0 ? w : 0;
        }
    }
    // The mode given to openat() is cut by the umask and ignored for a leftover temporary file, so
    // the staged permission bits are set here.
    struct stat st {};
    if (err == 0 && in >= 0 && ::fstat(in, &st) == 0)
        ::fchmod(out, st.st_mode & 0777);
    // Must follow the last write, which would move the modification time to now.
    const struct timespec times[2] = { stagedTime, stagedTime };
    if (err == 0 && ::futimens(out, times) != 0)
        err = errno;
    // close() can report a late write error, so it is checked before the rename; an earlier error
    // is kept.
    if (out >= 0 && ::close(out) != 0 && err == 0)
        err = errno;
    if (in >= 0)
        ::close(in);
    if (err == 0 && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        err = errno;
    // After a failure the target still has its old content; only the temporary file goes.
    if (err != 0)
        ::unlinkat(folder, temporary.c_str(), 0);
    ::close(folder);
    return err;
}

// The modification time of the device's copy, without following a link there; false when
// there is no regular file.
bool deviceFileTime(int rootFD, const fs::path& relative, struct timespec& time)
{
    int folder = Device::openBeneath(rootFD, "/" + relative.parent_path().string(), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return false;
    struct stat st;
    // A link at the target counts as no copy, so the caller goes on to replace it.
    bool found = ::fstatat(folder, relative.filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    ::close(folder);
    if (found)
        time = st.st_mtim;
    return found;
}

} // namespace

DevicePreparation prepareDevice(const fs::path& image, const fs::path& root)
{
    DevicePreparation result;
    std::error_code ec;
    if (!fs::is_directory(image, ec)) {
        result.error = "the staged device image '" + image.string() + "' is missing (build the project first)";
        return result;
    }
    fs::create_directories(root, ec);
    if (!fs::is_directory(root, ec)) {
        result.error = "cannot create the device root '" + root.string() + "'";
        return result;
    }
    // Has to be read before the walk below fills the root.
    result.wasEmpty = fs::is_empty(root, ec);
    const int rootFD = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (rootFD < 0) {
        result.error = "cannot open the device root '" + root.string() + "': " + std::strerror(errno);
        return result;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeRoot { rootFD };

    for (auto it = fs::recursive_directory_iterator(image, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        fs::path relative = fs::relative(it->path(), image, ec);
        if (it->is_directory(ec)) {
            if (int err = Device::makeFolders(rootFD, "/" + relative.string())) {
                result.error = "cannot create '" + relative.string() + "' on the device: " + std::strerror(err);
                return result;
            }
            continue;
        }
        if (!it->is_regular_file(ec))
            continue;
        struct stat staged;
        if (::stat(it->path().c_str(), &staged) != 0)
            continue;
        struct timespec deviceTime;
        // Seconds decide first, then nanoseconds, and equal times count as up to date. Against a
        // staged time of 100 s 6 ns, a device copy of 100 s 5 ns is replaced and one of 100 s 6 ns
        // is kept.
        if (deviceFileTime(rootFD, relative, deviceTime)
            && (deviceTime.tv_sec > staged.st_mtim.tv_sec || (deviceTime.tv_sec == staged.st_mtim.tv_sec && deviceTime.tv_nsec >= staged.st_mtim.tv_nsec)))
            continue;
        if (int err = copyOnto(rootFD, it->path(), relative, staged.st_mtim)) {
            result.error = "cannot copy '" + relative.string() + "' onto the device: " + std::strerror(err);
            return result;
        }
        ++result.filesCopied;
    }
    // An iterator error also ends the loop, so a partly read image must not be reported as ok.
    if (ec) {
        result.error = "cannot read the device image: " + ec.message();
        return result;
    }
    result.ok = true;
    return result;
}

bool wipeDevice(const fs::path& root, std::string* error)
{
    std::error_code ec;
    if (!fs::exists(root, ec))
        return true;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        // remove_all() deletes a link itself, not what it points to, so files outside the root
        // stay.
        fs::remove_all(entry.path(), ec);
        if (ec) {
            if (error)
                *error = "cannot clear '" + entry.path().string() + "': " + ec.message();
            return false;
        }
    }
    return !ec;
}
