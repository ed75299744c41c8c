/*
 * Gives tests a folder on a file system of its own, either by borrowing shared memory or by
 * mounting a tmpfs or an ext4 image. Both constructors work through their options step by step
 * and, on failure, leave the path empty and set a reason instead of throwing. The path is filled
 * in only once the folder can be used, so it doubles as the success flag for callers and
 * destructors. The destructors undo what was reached, unmounting before they delete.
 */
#include "FileSystems.h"

#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <ftw.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qxtest {

namespace {

int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

// FTW_DEPTH hands over a folder's contents before the folder itself, which has to be empty to be
// removed. FTW_PHYS keeps the walk from following symbolic links out of the tree. An empty path is
// a no-op, so destructors may call this after a failed setup.
void RemoveAll(const std::string& path)
{
    if (!path.empty())
        ::nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempBase()
{
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

std::string MakeFolder(const std::string& pattern)
{
    // mkdtemp overwrites the trailing X's in place, so it gets a writable, terminated copy of the
    // pattern; the finished name is read back from that buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return ::mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

// Runs a program quietly; true when it exits 0.
bool Quietly(const std::vector<std::string>& words)
{
    // The child leaves through _exit when execvp fails, so the test program's exit handlers don't
    // run a second time in it. The parent sees 127 and reports false, just as for a tool that ran
    // and failed.
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& word : words)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

unsigned long long DeviceOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_dev) : 0;
}

OtherFileSystemFolder::OtherFileSystemFolder()
{
    const unsigned long long temp = DeviceOf(TempBase());
    // A folder here needs no root, so it is tried first. Comparing device numbers rules out a
    // /dev/shm that shares the temporary folder's file system.
    if (const unsigned long long shm = DeviceOf("/dev/shm"); shm != 0 && shm != temp && ::access("/dev/shm", W_OK) == 0) {
        m_path = MakeFolder("/dev/shm/qxtest-XXXXXX");
        if (!m_path.empty())
            return;
    }
    if (::geteuid() != 0) {
        m_reason = "/dev/shm is no other writable file system than " + TempBase() + ", and only root can mount one";
        return;
    }
    m_mounted = MakeFolder(TempBase() + "/qxtest-mnt-XXXXXX");
    if (m_mounted.empty() || ::mount("qxtest", m_mounted.c_str(), "tmpfs", 0, "size=256m,mode=0755") != 0) {
        m_reason = "no tmpfs could be mounted below " + TempBase();
        ::rmdir(m_mounted.c_str());
        // Cleared so that the destructor doesn't unmount a folder that never became a mount point.
        m_mounted.clear();
        return;
    }
    m_path = m_mounted;
}

OtherFileSystemFolder::~OtherFileSystemFolder()
{
    if (!m_mounted.empty()) {
        ::umount2(m_mounted.c_str(), MNT_DETACH);
        ::rmdir(m_mounted.c_str());
    } else {
        RemoveAll(m_path);
    }
}

MountedFileSystem::MountedFileSystem(const std::string& kind, unsigned long long sizeBytes, bool readOnly)
{
    if (::geteuid() != 0) {
        m_reason = "mounting a " + kind + " file system needs root";
        return;
    }
    m_base = MakeFolder(TempBase() + "/qxtest-fs-XXXXXX");
    const std::string point = m_base + "/mnt";
    if (m_base.empty() || ::mkdir(point.c_str(), 0755) != 0) {
        m_reason = "no folder for the mount point";
        return;
    }
    const unsigned long flags = readOnly ? MS_RDONLY : 0;
    if (kind == "tmpfs") {
        const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0755";
        if (::mount("qxtest", point.c_str(), "tmpfs", flags, options.c_str()) != 0) {
            m_reason = "no tmpfs could be mounted";
            return;
        }
    } else {
        // Every kind other than "tmpfs" ends up here. The three tools run in order, each needing
        // the one before: truncate sets the image's size, mkfs formats it, mount attaches it. The
        // first failure skips the rest.
        m_image = m_base + "/image";
        if (!Quietly({"truncate", "-s", std::to_string(sizeBytes), m_image}) || !Quietly({"mkfs.ext4", "-q", "-F", m_image}) ||
            !Quietly({"mount", "-o", std::string("loop") + (readOnly ? ",ro" : ""), m_image, point})) {
            m_reason = "no ext4 image could be made and mounted on a loop device (mkfs.ext4, losetup)";
            return;
        }
    }
    m_path = point;
}

bool MountedFileSystem::SetReadOnly(bool readOnly)
{
    // MS_REMOUNT changes the flags of the existing mount, so files already there stay in place.
    // Without a mount the result is false and no system call is made.
    return !m_path.empty() &&
           ::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
}

MountedFileSystem::~MountedFileSystem()
{
    // Unmounting comes first, so that RemoveAll finds an empty mount point plus any image file.
    // MNT_DETACH lets the unmount succeed even while a file on it is still open.
    if (!m_path.empty())
        ::umount2(m_path.c_str(), MNT_DETACH);
    RemoveAll(m_base);
}

} // namespace qxtest
