#pragma once
// A file written under a temporary name beside its target and put in place by one rename, so
// the target is only ever absent, as it was, or whole. The temporary file is ".NAME.XXXXXX" in
// the target's folder, created confined beneath the device root (Device::openParent) with
// O_EXCL | O_NOFOLLOW and locked (flock) for as long as it is being written: a killed writer's
// file has a free lock, and the next pending file of the same name removes it.
//
// Every step acts on the folder's descriptor, so a folder swapped for a link meanwhile changes
// nothing outside. Destroying a pending file that was not committed removes it.
#include <string>
#include <string_view>

namespace Foundation {

class PendingFile {
public:
    // Opens the folder of `devicePath`, sweeps the abandoned temporary files of its name and
    // creates a fresh one. 0 or an errno value; on success `out` holds it.
    static int create(std::string_view devicePath, PendingFile& out);

    PendingFile() = default;
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    // The temporary file, open for reading and writing; -1 when there is none.
    int descriptor() const { return m_file; }
    // The target's descriptor of its folder and its name in it.
    int folder() const { return m_folder; }
    const std::string& name() const { return m_name; }

    // Flushes the file and renames it over the target (without `replace`, an existing target is
    // EEXIST and stays), then flushes the folder. On failure the temporary file is removed. The
    // descriptor stays open until the pending file is destroyed. 0 or an errno value.
    int commit(bool replace = true);
    // Removes the temporary file now.
    void discard();

private:
    void close();

    int m_folder = -1;
    int m_file = -1;
    std::string m_name;
    std::string m_temporary;
    bool m_linked = false; // the temporary name still exists in the folder
};

} // namespace Foundation
