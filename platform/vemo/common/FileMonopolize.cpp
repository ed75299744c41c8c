#include "vemo/common/FileMonopolize.h"

#include "../model/FileLock.h"

#include "tessel/HostPath.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CFileMonopolize::CFileMonopolize() = default;

CFileMonopolize::~CFileMonopolize()
{
    release();
}

bool CFileMonopolize::reset(const std::wstring& path)
{
    release();
    vemo::CFileLock lock;
    if (lock.Acquire(tessel::path::ToPosix(path), true) != vemo::CFileLock::Result::Locked)
        return false;
    // Keep the locked descriptor beyond the helper's life.
    m_fd = ::fcntl(lock.Descriptor(), F_DUPFD_CLOEXEC, 0);
    return m_fd >= 0;
}

void CFileMonopolize::release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

bool CFileMonopolize::isHeld() const
{
    return m_fd >= 0;
}
