#include "tessel/RegularFile.h"

#include "SysIo.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::file {

FileKind KindOfMode(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return FileKind::Regular;
    case S_IFDIR: return FileKind::Folder;
    case S_IFIFO: return FileKind::Fifo;
    case S_IFCHR: return FileKind::CharDevice;
    case S_IFBLK: return FileKind::BlockDevice;
    case S_IFSOCK: return FileKind::Socket;
    case S_IFLNK: return FileKind::SymbolicLink;
    default: return FileKind::Unknown;
    }
}

std::wstring KindText(FileKind kind)
{
    switch (kind) {
    case FileKind::Regular: return L"普通文件";
    case FileKind::Folder: return L"文件夹";
    case FileKind::Fifo: return L"命名管道";
    case FileKind::CharDevice: return L"字符设备";
    case FileKind::BlockDevice: return L"块设备";
    case FileKind::Socket: return L"套接字";
    case FileKind::SymbolicLink: return L"符号链接";
    case FileKind::Unknown: break;
    }
    return L"特殊文件";
}

std::wstring KindReason(FileKind kind)
{
    switch (kind) {
    case FileKind::Regular: return L"a regular file";
    case FileKind::Folder: return L"a folder";
    case FileKind::Fifo: return L"a FIFO";
    case FileKind::CharDevice: return L"a character device";
    case FileKind::BlockDevice: return L"a block device";
    case FileKind::Socket: return L"a socket";
    case FileKind::SymbolicLink: return L"a symbolic link";
    case FileKind::Unknown: break;
    }
    return L"a special file";
}

OpenedFile OpenRegular(const std::string& posixPath, int flags)
{
    OpenedFile result;
    auto failed = [&](int error) {
        result.status = error == ENOENT || error == ENOTDIR ? OpenedFile::Status::Missing : OpenedFile::Status::Failed;
        result.error = error;
        return result;
    };
    auto notRegular = [&](unsigned mode) {
        result.status = OpenedFile::Status::NotRegular;
        result.kind = KindOfMode(mode);
        return result;
    };
    if (!io::IsUsablePath(posixPath)) return failed(ENOENT);
    // Opening a device can act on it (a tape rewinds, a terminal becomes the
    // controlling one): look before opening.
    struct stat st{};
    if (::stat(posixPath.c_str(), &st) != 0) return failed(errno);
    if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);

    const int fd = io::Open(posixPath.c_str(), flags | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return failed(errno);
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        io::CloseQuietly(fd);
        return failed(error);
    }
    if (!S_ISREG(st.st_mode)) {
        io::CloseQuietly(fd);
        return notRegular(st.st_mode);
    }
    // Regular files ignore O_NONBLOCK; clear it so the descriptor is an ordinary one.
    const int current = ::fcntl(fd, F_GETFL);
    if (current >= 0) ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
    result.status = OpenedFile::Status::Opened;
    result.fd = fd;
    return result;
}

void NoteUnusableFile(const std::string& posixPath, const std::wstring& reason)
{
    io::NoteProblem(posixPath, reason);
}

long ReadSome(int fd, void* buffer, std::size_t size)
{
    return static_cast<long>(io::Read(fd, buffer, size));
}

} // namespace tessel::file
