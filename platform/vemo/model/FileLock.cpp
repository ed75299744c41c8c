#include "FileLock.h"

#include "tessel/FaultInjection.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemo {

namespace {

// Saves that keep replacing the file could otherwise keep a reader going round.
constexpr int kAttempts = 32;

} // namespace

CFileLock::~CFileLock()
{
    Release();
}

CFileLock::Result CFileLock::Acquire(const std::string& posixPath, bool exclusive)
{
    Release();
    m_errno = 0;
    m_kind = tessel::file::FileKind::Unknown;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const tessel::file::OpenedFile opened = tessel::file::OpenRegular(posixPath, O_RDONLY);
        switch (opened.status) {
        case tessel::file::OpenedFile::Status::Opened:
            break;
        case tessel::file::OpenedFile::Status::Missing:
            m_errno = opened.error;
            return Result::Missing;
        case tessel::file::OpenedFile::Status::NotRegular:
            m_kind = opened.kind;
            return Result::NotRegular;
        case tessel::file::OpenedFile::Status::Failed:
            m_errno = opened.error;
            return Result::Failed;
        }
        const int fd = opened.fd;
        tessel::fault::ReachSeam(tessel::fault::Seam::BeforeLock);
        int rc;
        do {
            rc = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            m_errno = errno;
            ::close(fd);
            return m_errno == EWOULDBLOCK ? Result::InUse : Result::Failed;
        }
        m_fd = fd;
        // A save that renamed its file over the path between the open and the lock
        // leaves this lock on the replaced file: its content is old, and the lock
        // keeps nobody out. Start again on the file the path names now.
        if (Names(posixPath))
            return Result::Locked;
        Release();
    }
    m_errno = EWOULDBLOCK;
    return Result::InUse;
}

bool CFileLock::Names(const std::string& posixPath) const
{
    struct stat held {};
    struct stat named {};
    return m_fd >= 0 && ::fstat(m_fd, &held) == 0 && ::stat(posixPath.c_str(), &named) == 0
           && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void CFileLock::Adopt(int fd)
{
    Release();
    m_fd = fd;
    m_errno = 0;
}

void CFileLock::Release()
{
    if (m_fd >= 0) {
        ::close(m_fd); // closing the description drops the flock lock
        m_fd = -1;
    }
}

} // namespace vemo
