#pragma once

// Folders on file systems of their own, for tests of moves across file systems and of
// full or read-only disks. What the machine cannot give (no tmpfs at /dev/shm, not root)
// is answered with a reason, for GTEST_SKIP.

#include <string>

namespace qxtest {

// The file system a path lies on (st_dev); 0 when it cannot be examined.
unsigned long long DeviceOf(const std::string& path);

// A fresh folder on another file system than $TMPDIR (and so than TempDir): below
// /dev/shm when that is another file system, else on a tmpfs mounted for it (root only).
// Removed, and unmounted, on destruction. path() is "" and reason() says why when none
// could be had.
class OtherFileSystemFolder {
public:
    OtherFileSystemFolder();
    ~OtherFileSystemFolder();
    OtherFileSystemFolder(const OtherFileSystemFolder&) = delete;
    OtherFileSystemFolder& operator=(const OtherFileSystemFolder&) = delete;
    const std::string& path() const { return m_path; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_path;
    std::string m_mounted;
    std::string m_reason;
};

// A file system mounted for the test (root only): "tmpfs" of sizeBytes, or "loop" (an
// ext4 image of sizeBytes on a loop device); mounted read-only when readOnly. Unmounted
// and removed on destruction. path() is "" and reason() says why when it cannot be had.
class MountedFileSystem {
public:
    MountedFileSystem(const std::string& kind, unsigned long long sizeBytes, bool readOnly = false);
    ~MountedFileSystem();
    MountedFileSystem(const MountedFileSystem&) = delete;
    MountedFileSystem& operator=(const MountedFileSystem&) = delete;
    const std::string& path() const { return m_path; }
    const std::string& reason() const { return m_reason; }
    // Mounts it read-only (or writable again) in place; false when that fails.
    bool SetReadOnly(bool readOnly);

private:
    std::string m_path;
    std::string m_image;
    std::string m_base;
    std::string m_reason;
};

} // namespace qxtest
