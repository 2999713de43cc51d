/*
 * Maps device paths onto one host folder in two ways. hostPath builds a string by walking the
 * components and reading links itself; the opening functions pass a normalised path to openAt,
 * where the kernel does the confining. Both take the root from currentRoot, which picks and
 * creates it on first use under the state lock. Functions that return a descriptor report failure
 * as a negative errno, while makeFolders returns a positive one. A path string reflects the links
 * only as they were during the walk, so work on a file's contents belongs on a descriptor.
 */
#include <Foundation/Device.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Device {
namespace {

constexpr int maxLinks = 32;

// The lock guards root, rootFD and rootFDPath together; generation is atomic, so rootGeneration
// can read it without the lock.
struct State {
    std::mutex lock;
    std::string root;
    int rootFD = -1;           // O_PATH descriptor of `root`, opened on first confined use
    std::string rootFDPath;    // the root it belongs to
    std::atomic<std::uint64_t> generation { 0 };
};

State& state()
{
    // Not deleted, so code that still runs during process exit finds the mutex and strings alive.
    static State* shared = new State;
    return *shared;
}

// Drops empty components, so repeated and trailing slashes vanish: "/a//b/" gives "a" and "b", and
// "/" gives an empty list.
std::vector<std::string> splitComponents(std::string_view path)
{
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos)
            j = path.size();
        if (j > i)
            parts.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// Applies "." and ".." to `parts` in place; false when ".." climbs above the start.
bool collapse(std::vector<std::string>& out, const std::vector<std::string>& parts)
{
    for (auto& p : parts) {
        if (p == ".")
            continue;
        if (p == "..") {
            if (out.empty())
                return false;
            out.pop_back();
            continue;
        }
        out.push_back(p);
    }
    return true;
}

// With no parts this returns the base unchanged, so join("", {}) is empty and callers building a
// path from "/" must handle that case themselves.
std::string join(const std::string& base, const std::vector<std::string>& parts)
{
    std::string s = base;
    for (auto& p : parts) {
        s += '/';
        s += p;
    }
    return s;
}

std::string hostHome()
{
    // An empty HOME counts as unset and falls through to the password database.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "."; // no home at all: the current directory

}

// Lexically absolute host path, without trailing slash ("/" stays "/").
std::string absoluteHostPath(const std::string& path)
{
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[PATH_MAX];
        std::string base = getcwd(cwd, sizeof cwd) ? cwd : "/";
        full = base + "/" + full;
    }
    std::vector<std::string> out;
    collapse(out, splitComponents(full)); // ".." above host "/" stays at "/"
    return out.empty() ? "/" : join("", out);
}

// Needs an absolute path, since each partial path is rebuilt from a leading slash. Folders made
// before a failure stay.
bool makeDirectories(const std::string& path)
{
    std::string partial;
    for (auto& p : splitComponents(path)) {
        partial += "/" + p;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also what mkdir reports for a plain file, so only this check proves that the last
    // component is a folder, or a link to one.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns a copy, so a caller that keeps it works with one root throughout even if setRoot runs
// meanwhile.
std::string currentRoot()
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    if (s.root.empty()) {
        const char* env = std::getenv("TAVIK_DEVICE");
        std::string chosen = env && *env ? env : hostHome() + "/.local/share/tavik/device";
        // Made absolute once, so a later change of the current directory does not move the root.
        s.root = absoluteHostPath(chosen);
        makeDirectories(s.root);
    }
    return s.root;
}

} // namespace

std::string root()
{
    return currentRoot();
}

// The folder is created before the lock is taken; on failure the old root and its generation stay
// as they were.
bool setRoot(const std::string& hostPath)
{
    std::string absolute = absoluteHostPath(hostPath);
    if (!makeDirectories(absolute))
        return false;
    auto& s = state();
    {
        std::lock_guard guard(s.lock);
        s.root = absolute;
    }
    // Raised after the new root is stored: a thread that sees the new number and then asks for the
    // root cannot get the old one.
    s.generation.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

std::uint64_t rootGeneration()
{
    return state().generation.load(std::memory_order_acquire);
}

std::optional<std::string> normalizePath(std::string_view devicePath)
{
    // A NUL byte is refused because system calls stop at it: "/a\0b" would silently name "/a".
    if (devicePath.empty() || devicePath[0] != '/' || devicePath.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> out;
    if (!collapse(out, splitComponents(devicePath)))
        return std::nullopt;
    return out.empty() ? std::string("/") : join("", out);
}

// `pending` holds the components still to visit and `resolved` those already free of links. If
// "/a" links to "c/d", then "/a/b" starts as pending [a, b]; reading the link makes it [c, d, b],
// and the result is the root plus "/c/d/b".
std::optional<std::string> hostPath(std::string_view devicePath)
{
    auto normal = normalizePath(devicePath);
    if (!normal)
        return std::nullopt;
    const std::string base = currentRoot();

    // Walk the components, splicing in link targets as the device would read them.
    std::deque<std::string> pending;
    for (auto& p : splitComponents(*normal))
        pending.push_back(p);
    std::vector<std::string> resolved;
    int links = 0;
    bool missing = false;
    while (!pending.empty()) {
        std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == ".")
            continue;
        // The normalised path has no ".." left, so this one came from a link target. It is applied
        // after earlier links are resolved, as the kernel does, and not lexically.
        if (part == "..") {
            if (resolved.empty())
                return std::nullopt;
            resolved.pop_back();
            continue;
        }
        resolved.push_back(part);
        if (missing)
            continue;
        std::string host = join(base, resolved);
        struct stat st;
        // Any lstat failure counts as missing, not just ENOENT. The rest is then appended as
        // spelled, and the caller's own file operation reports the real error.
        if (lstat(host.c_str(), &st) != 0) {
            missing = true;
            continue;
        }
        if (!S_ISLNK(st.st_mode))
            continue;
        if (++links > maxLinks)
            return std::nullopt;
        // The spare byte reveals a target that grew after lstat, because readlink truncates
        // silently: a size of 10 gives an 11-byte buffer, and 11 bytes read means refusal. A size
        // of 0, which some file systems report for links, falls back to PATH_MAX.
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        ssize_t n = readlink(host.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size())
            return std::nullopt;
        target.resize(static_cast<size_t>(n));
        // The link's own name is removed so a relative target continues from the folder that holds
        // it; an absolute one restarts at the device root.
        resolved.pop_back();
        if (!target.empty() && target[0] == '/')
            resolved.clear();
        auto parts = splitComponents(target);
        // Pushed in reverse so the target is visited in order: for "x/y", y goes to the front
        // first and then x before it.
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            pending.push_front(*it);
    }
    return join(base, resolved);
}

namespace {

// The root's descriptor; -errno when it cannot be opened. Old descriptors of earlier roots are
// kept open (a root change is rare) so a concurrent call never sees its descriptor closed.
int rootDescriptor()
{
    // Must come before the guard below, since currentRoot takes the same non-recursive mutex.
    std::string current = currentRoot();
    auto& s = state();
    std::lock_guard guard(s.lock);
    if (s.rootFD >= 0 && s.rootFDPath == current)
        return s.rootFD;
    int fd = ::open(current.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    s.rootFD = fd;
    s.rootFDPath = current;
    return fd;
}

// Expects a path from normalizePath; both the "/" test and the removal of the first character
// depend on its leading slash.
int openAt(int root, const std::string& normal, std::uint64_t flags, std::uint64_t mode)
{
    // "/var/x" becomes "var/x". The root becomes "." because an empty path would fail with ENOENT.
    std::string relative = normal == "/" ? std::string(".") : normal.substr(1);
    open_how how {};
    how.flags = flags | O_CLOEXEC;
    // Unlike open, openat2 rejects a non-zero mode with EINVAL when nothing is to be created.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
    for (;;) {
        long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
        if (fd >= 0)
            return static_cast<int>(fd);
        // EAGAIN: a rename elsewhere raced the lookup; the kernel asks for a retry.
        if (errno != EAGAIN && errno != EINTR)
            return -errno;
    }
}

int openInRoot(const std::string& normal, std::uint64_t flags, std::uint64_t mode)
{
    int root = rootDescriptor();
    if (root < 0)
        return root;
    return openAt(root, normal, flags, mode);
}

} // namespace

int openFile(std::string_view devicePath, int flags, unsigned mode)
{
    auto normal = normalizePath(devicePath);
    if (!normal)
        return -EINVAL;
    return openInRoot(*normal, static_cast<std::uint64_t>(flags), mode);
}

// Takes over the descriptor: on failure it is closed here and the caller must not close it again.
// A negative value passes straight through, so the result of an open can be handed in unchecked.
int keepRegularFile(int fd)
{
    if (fd < 0)
        return fd;
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if (int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        err = errno;
    // The error is already held in err, because close may overwrite errno.
    if (err != 0) {
        ::close(fd);
        return -err;
    }
    return fd;
}

int openRegularFile(std::string_view devicePath)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    return keepRegularFile(openFile(devicePath, O_RDONLY | O_NONBLOCK | O_NOCTTY));
}

int openBeneath(int rootFD, std::string_view devicePath, int flags, unsigned mode)
{
    auto normal = normalizePath(devicePath);
    if (!normal)
        return -EINVAL;
    return openAt(rootFD, *normal, static_cast<std::uint64_t>(flags), mode);
}

// For "/a/b" it opens "/" and makes "a", then opens "/a" and makes "b". Reopening each parent from
// rootFD means links among the existing folders are followed inside that root.
int makeFolders(int rootFD, std::string_view devicePath)
{
    auto normal = normalizePath(devicePath);
    if (!normal)
        return EINVAL;
    std::string parent = "/";
    for (const std::string& part : splitComponents(*normal)) {
        long folder = openAt(rootFD, parent, O_RDONLY | O_DIRECTORY, 0);
        if (folder < 0)
            return static_cast<int>(-folder);
        // An existing entry counts as made; if it is not a folder, opening it as the next parent
        // fails. The errno is taken before close can change it.
        int err = ::mkdirat(static_cast<int>(folder), part.c_str(), 0755) == 0 || errno == EEXIST ? 0 : errno;
        ::close(static_cast<int>(folder));
        if (err)
            return err;
        parent += (parent == "/" ? "" : "/") + part;
    }
    return 0;
}

int openParent(std::string_view devicePath, std::string& name)
{
    auto normal = normalizePath(devicePath);
    if (!normal)
        return -EINVAL;
    if (*normal == "/")
        return -EPERM;
    size_t slash = normal->rfind('/');
    name = normal->substr(slash + 1);
    // "/a/b" gives folder "/a" and name "b"; for "/a" the only slash is at 0, so the folder is
    // "/".
    std::string parent = slash == 0 ? std::string("/") : normal->substr(0, slash);
    return openInRoot(parent, O_RDONLY | O_DIRECTORY, 0);
}

std::string descriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

void* loadLibrary(std::string_view devicePath, std::string& why)
{
    const int fd = openRegularFile(devicePath);
    if (fd < 0) {
        why = fd == -EINVAL ? "not a regular file" : std::strerror(-fd);
        return nullptr;
    }
    void* handle = ::dlopen(descriptorPath(fd).c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        // dlerror clears its message as it returns it, so it is called once and the result kept.
        const char* error = ::dlerror();
        why = error ? error : "cannot load";
        ::close(fd);
    }
    // A loaded library keeps its descriptor: the loader knows it by that name, and a number
    // closed and reused would make the next library look already loaded.
    return handle;
}

std::optional<std::string> devicePath(std::string_view hostPath)
{
    std::string absolute = absoluteHostPath(std::string(hostPath));
    std::string base = currentRoot();
    if (absolute == base)
        return std::string("/");
    // The separator test stops a sibling from matching: with root "/x/dev", "/x/device" shares the
    // prefix but has "i" where a slash is needed, while "/x/dev/var" gives "/var".
    if (absolute.size() > base.size() && absolute.compare(0, base.size(), base) == 0 && absolute[base.size()] == '/')
        return absolute.substr(base.size());
    return std::nullopt;
}

} // namespace Device
