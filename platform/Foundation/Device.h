#pragma once
// The device root: one host folder that holds every absolute device path ("/var/mobile/…",
// "/Applications/…", "/Library/…", "/var/LIY/…"). Code reaches files only through Foundation,
// which maps device paths here; nothing else touches host paths.
//
// The root is `TAVIK_DEVICE` when set, else "~/.local/share/tavik/device" of the host user.
// It is created on first use. Tests and the simulator point it elsewhere with setRoot().
//
// Mapping rules (the device is a chroot; nothing can leave it):
//  - A device path is absolute. It is normalised lexically first: empty and "." components
//    are dropped, ".." removes the component before it. A ".." above "/" is refused.
//  - Symbolic links inside the root are followed as the device would see them: an absolute
//    target is a device path (re-rooted), a relative one is relative to the link's folder.
//    A target that would climb above "/" is refused, and so is a chain of more than 32 links.
//  - Refused paths map to nothing (std::nullopt); callers report an invalid-file-name error.
//  - The last component may be missing (a file about to be created); nothing below a missing
//    component is resolved further.
//
// Threads: every function may be called from any thread. setRoot() while another thread is
// mid-operation gives that operation either root.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Device {

// The host folder of the device root (absolute, no trailing slash).
std::string root();
// Points the device at `hostPath` (created if missing; a relative path is taken from the
// current directory). Resets what Foundation caches per root (bundles, containers).
// False when the folder cannot be created.
bool setRoot(const std::string& hostPath);
// Incremented by every setRoot(), so caches can tell a root change.
std::uint64_t rootGeneration();

// "/a/./b//../c" -> "/a/c"; nothing for a relative path or one that climbs above "/".
std::optional<std::string> normalizePath(std::string_view devicePath);

// The host path for a device path, following links inside the root as described above.
std::optional<std::string> hostPath(std::string_view devicePath);
// The device path of a host path under the root (lexically); nothing outside it.
std::optional<std::string> devicePath(std::string_view hostPath);

// Confined access, the way every file of the device is opened: the kernel resolves the path
// with the root as "/" (openat2 with RESOLVE_IN_ROOT), so links are followed as the device
// reads them and neither "..", an absolute or relative link, nor a folder swapped for a link
// while the call runs can reach a host file outside the root. Magic links are refused.
// Each returns a descriptor (close it) or -errno.
int openFile(std::string_view devicePath, int flags, unsigned mode = 0);
// A regular file for reading, opened as above and never blocking: a folder is -EISDIR, a FIFO,
// socket or device file -EINVAL, at once, before anything is read. The descriptor is blocking
// again when returned.
int openRegularFile(std::string_view devicePath);
// The same check on a descriptor just opened with O_NONBLOCK: `fd` itself, or -errno after
// closing it.
int keepRegularFile(int fd);
// The folder holding the last component, opened as above (O_DIRECTORY), with that component
// in `name`: for the *at() calls that create, rename or remove an entry without following it.
// The root itself has no parent (-EPERM).
int openParent(std::string_view devicePath, std::string& name);
// The same, beneath another root folder's descriptor (an O_PATH or O_DIRECTORY descriptor).
int openBeneath(int rootFD, std::string_view devicePath, int flags, unsigned mode = 0);
// Creates every missing folder of `devicePath` beneath `rootFD`, each step confined; 0 or an
// errno value.
int makeFolders(int rootFD, std::string_view devicePath);
// A shared library of the device loaded (RTLD_NOW | RTLD_GLOBAL) from the regular file that
// openRegularFile opens, handed to the loader as descriptorPath(): it maps exactly that file.
// Null, with the reason in `why`, when the file cannot be opened or loaded. A loaded library's
// descriptor stays open (libraries are never unloaded).
void* loadLibrary(std::string_view devicePath, std::string& why);
// "/proc/self/fd/N": a name through which a library that opens files by name (SQLite, FFmpeg)
// reaches the file or folder held by `fd`, and nothing else.
std::string descriptorPath(int fd);

} // namespace Device
