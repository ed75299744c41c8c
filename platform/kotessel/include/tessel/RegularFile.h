#pragma once

// Opening an existing file that must be a regular file (platform code only). A FIFO
// or a device is never opened for reading: its kind is looked at first (stat), and the
// open itself is non-blocking (O_NONBLOCK), so a path swapped for a FIFO meanwhile
// cannot hang the caller either; fstat then refuses anything but a regular file.

#include "tessel/Export.h"

#include <cstddef>
#include <string>

namespace tessel::file {

enum class FileKind { Regular, Folder, Fifo, CharDevice, BlockDevice, Socket, SymbolicLink, Unknown };

// The kind of a stat mode.
TESSEL_API FileKind KindOfMode(unsigned mode);
// The kind as a Chinese noun for messages to the user: "文件夹", "命名管道", "字符设备", ...
TESSEL_API std::wstring KindText(FileKind kind);
// The kind in English for technical reasons: "a folder", "a FIFO", "a character device", ...
TESSEL_API std::wstring KindReason(FileKind kind);

struct OpenedFile {
    enum class Status { Opened, Missing, NotRegular, Failed };
    Status status = Status::Failed;
    int fd = -1;                      // Opened: blocking, close-on-exec; the caller closes it
    FileKind kind = FileKind::Unknown; // NotRegular: what the path names
    int error = 0;                    // Missing, Failed: the errno of the failed call
};

// Opens posixPath with flags (O_RDONLY, O_RDWR, ...; O_CREAT is not meant for this).
// Missing for ENOENT and ENOTDIR; Failed with the real errno for every other error.
TESSEL_API OpenedFile OpenRegular(const std::string& posixPath, int flags);

// read() of the file layer: counted (and failed on demand) by the fault injection,
// retried on EINTR. Up to size bytes; 0 at the end; -1 with errno on error.
TESSEL_API long ReadSome(int fd, void* buffer, std::size_t size);

// Notes, for the calling thread, a file that is there but cannot be used: a damaged
// template, rule or configuration file that its reader takes for "nothing to read". The
// reason is a Chinese phrase. CFileToolkit::TakeReadError answers the first noted
// (with the read errors of the file layer), so a creation tells a damaged file from a
// missing one.
TESSEL_API void NoteUnusableFile(const std::string& posixPath, const std::wstring& reason);

} // namespace tessel::file
