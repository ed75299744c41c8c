#pragma once

// "File in use" on Linux: a flock lock on an open descriptor. flock locks belong to
// the open file description, so a second descriptor in the same process conflicts as
// another process does (fcntl record locks would not). Platform-private.
//
// A save puts a new file under the path by rename, so a lock is only good while the
// path still names the locked file: Acquire checks that after locking and starts again
// when a save replaced the file meanwhile, and a save locks its new file before the
// rename (tessel::file::WriteFileLocked) and hands that lock over with Adopt.

#include "tessel/RegularFile.h"

#include <string>
#include <utility>

namespace vemo {

class CFileLock {
public:
    CFileLock() = default;
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    enum class Result { Locked, Missing, InUse, NotRegular, Failed };

    // Opens the file read-only and locks it without waiting (exclusive or shared);
    // gives up what was held first. A FIFO, a device or a folder is refused without
    // being read (NotRegular, Kind says what it is); InUse also when the file is
    // replaced again and again while it is being locked.
    Result Acquire(const std::string& posixPath, bool exclusive);
    // Gives up what was held and takes over fd, which already holds the lock.
    void Adopt(int fd);
    void Release();
    void Swap(CFileLock& other)
    {
        std::swap(m_fd, other.m_fd);
        std::swap(m_errno, other.m_errno);
        std::swap(m_kind, other.m_kind);
    }
    bool IsHeld() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    // The errno of the last Acquire that answered Missing or Failed.
    int LastErrno() const { return m_errno; }
    // What the path named when the last Acquire answered NotRegular.
    tessel::file::FileKind Kind() const { return m_kind; }
    // True when the path names the file this lock holds (false when nothing is held,
    // when the path is gone, or when another file was put there).
    bool Names(const std::string& posixPath) const;

private:
    int m_fd = -1;
    int m_errno = 0;
    tessel::file::FileKind m_kind = tessel::file::FileKind::Unknown;
};

} // namespace vemo
