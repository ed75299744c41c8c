#include "vemo/common/FileMonopolize.h"

#include "../model/FileLock.h"

#include "tessel/HostPath.h"

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CFileMonopolize::CFileMonopolize() = default;

CFileMonopolize::~CFileMonopolize()
{
    release();
}

namespace {

// How long a hold that ends at once is waited for: another process reading the file
// (an import's check or its copy) holds it for milliseconds, an open project for as long
// as it is open.
constexpr auto kMomentaryHold = std::chrono::milliseconds(250);
constexpr auto kRetryEvery = std::chrono::milliseconds(5);

} // namespace

bool CFileMonopolize::reset(const std::wstring& path)
{
    release();
    const std::string posix = tessel::path::ToPosix(path);
    vemo::CFileLock lock;
    const auto giveUp = std::chrono::steady_clock::now() + kMomentaryHold;
    vemo::CFileLock::Result result;
    while ((result = lock.Acquire(posix, true)) == vemo::CFileLock::Result::InUse &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(kRetryEvery);
    if (result != vemo::CFileLock::Result::Locked)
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
