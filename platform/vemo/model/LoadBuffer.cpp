/*
 * Fills an anonymous mapping with the bytes of a file or of a memory block and puts a NUL behind
 * them. Read and Assign size the mapping through Grow, which may move it, so pointers into the
 * data are only good once loading has finished. Afterwards Release can hand back pages that are no
 * longer needed, while the address range stays mapped until the destructor runs.
 */
#include "LoadBuffer.h"

#include "tessel/FaultInjection.h"
#include "tessel/RegularFile.h"
#include "tessel/XmlSafety.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemo {

namespace {

std::size_t PageSize()
{
    static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

// With pages of 4096 bytes, 1 and 4096 both give 4096, and 4097 gives 8192.
std::size_t RoundUp(std::size_t n)
{
    const std::size_t page = PageSize();
    return (n + page - 1) / page * page;
}

} // namespace

CLoadBuffer::~CLoadBuffer()
{
    if (m_data)
        ::munmap(m_data, m_capacity);
}

void CLoadBuffer::Release(char* from, char* to)
{
    const std::size_t page = PageSize();
    const auto begin = reinterpret_cast<std::uintptr_t>(m_data);
    const auto low = std::max(reinterpret_cast<std::uintptr_t>(from), begin);
    const auto high = std::min(reinterpret_cast<std::uintptr_t>(to), begin + m_size);
    // The start is rounded up and the end down, so a page only partly in the range keeps its
    // bytes. With 4096-byte pages, offsets 100 to 9000 release just the page from 4096 to 8192.
    // Since the end is limited to m_size, the closing NUL is never given back.
    const std::uintptr_t first = (low + page - 1) / page * page;
    const std::uintptr_t last = high / page * page;
    if (first < last)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void CLoadBuffer::Grow(std::size_t capacity)
{
    // At least one byte is asked for because a mapping of length zero is refused. If growing
    // fails, the old block and its recorded capacity stay as they were, and the destructor can
    // still unmap them.
    capacity = RoundUp(std::max<std::size_t>(capacity, 1));
    void* block = m_data ? ::mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE)
                         : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    m_data = static_cast<char*>(block);
    m_capacity = capacity;
}

bool CLoadBuffer::Read(int fd, int& error)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        return false;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > tessel::xml::kMaxXmlBytes) {
        error = EFBIG;
        return false;
    }
    // One byte more than announced tells a file that grew meanwhile.
    Grow(static_cast<std::size_t>(st.st_size) + 1);
    m_size = 0;
    // Reads may come back short, so the loop goes on until one returns 0. A file of 10000 bytes
    // gets 12288 with 4096-byte pages; the read after the last byte returns 0 and the NUL lands at
    // 10000.
    for (;;) {
        if (m_size == m_capacity) {
            if (m_size > tessel::xml::kMaxXmlBytes) {
                error = EFBIG;
                return false;
            }
            // Here m_size is within the limit, so the new capacity is larger than the old one and
            // the next read has room.
            Grow(std::min(m_capacity * 2, tessel::xml::kMaxXmlBytes + 1));
        }
        const long n = tessel::file::ReadSome(fd, m_data + m_size, m_capacity - m_size);
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0) {
            // There is room: the mapping grows before it is full.
            m_data[m_size] = '\0';
            return true;
        }
        m_size += static_cast<std::size_t>(n);
    }
}

bool CLoadBuffer::ReadFile(const std::string& posixPath)
{
    // Non-blocking: a FIFO must not hang the open; only a regular file is read.
    tessel::fault::NoteOpenedPath(posixPath.c_str());
    const int fd = ::open(posixPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    int error = 0;
    // The type is checked on the open descriptor, so check and read concern the same file. The
    // order of the conditions keeps Read away from anything that is not a regular file.
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Read(fd, error);
    ::close(fd);
    return read;
}

bool CLoadBuffer::Assign(std::string_view bytes)
{
    if (bytes.size() > tessel::xml::kMaxXmlBytes)
        return false;
    Grow(bytes.size() + 1);
    std::memcpy(m_data, bytes.data(), bytes.size());
    m_data[bytes.size()] = '\0';
    m_size = bytes.size();
    return true;
}

} // namespace vemo
