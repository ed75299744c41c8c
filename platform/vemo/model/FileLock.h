#pragma once

// "File in use" on Linux: a flock lock on an open descriptor. flock locks belong to
// the open file description, so a second descriptor in the same process conflicts as
// another process does (fcntl record locks would not). Platform-private.

#include <string>
#include <utility>

namespace vemo {

class CFileLock {
public:
    CFileLock() = default;
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    enum class Result { Locked, Missing, InUse, Failed };

    // Opens the file read-only and locks it without waiting (exclusive or shared);
    // gives up what was held first.
    Result Acquire(const std::string& posixPath, bool exclusive);
    void Release();
    void Swap(CFileLock& other)
    {
        std::swap(m_fd, other.m_fd);
        std::swap(m_errno, other.m_errno);
    }
    bool IsHeld() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    // The errno of the last failed Acquire.
    int LastErrno() const { return m_errno; }

private:
    int m_fd = -1;
    int m_errno = 0;
};

} // namespace vemo
