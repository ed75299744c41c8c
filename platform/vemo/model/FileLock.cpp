#include "FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemo {

CFileLock::~CFileLock()
{
    Release();
}

CFileLock::Result CFileLock::Acquire(const std::string& posixPath, bool exclusive)
{
    Release();
    int fd = ::open(posixPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_errno = errno;
        return m_errno == ENOENT || m_errno == ENOTDIR ? Result::Missing : Result::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_errno = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return Result::Failed;
    }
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
    m_errno = 0;
    return Result::Locked;
}

void CFileLock::Release()
{
    if (m_fd >= 0) {
        ::close(m_fd); // closing the description drops the flock lock
        m_fd = -1;
    }
}

} // namespace vemo
