#include "PugixmlFloor.h"

#include <pugixml.hpp>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pugifloor {

namespace {

std::size_t g_lastOutput = 0;

bool Complain(const std::string& path, const char* what)
{
    std::fprintf(stderr, "pugixml floor: %s: %s\n", path.c_str(), what);
    return false;
}

bool Parse(pugi::xml_document& document, const std::string& path)
{
    const pugi::xml_parse_result result = document.load_file(path.c_str());
    return result || Complain(path, result.description());
}

// The file's bytes; false when it cannot be read.
bool ReadFile(const std::string& path, std::string& bytes)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    struct stat st {};
    if (::fstat(::fileno(in), &st) != 0) {
        std::fclose(in);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(st.st_size));
    const bool read = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    return std::fclose(in) == 0 && read;
}

bool Flush(const char* path, int flags)
{
    const int fd = ::open(path, flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    return ::close(fd) == 0 && flushed;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// pugixml's own save, indented by a tab a level as the model writes.
bool WriteDurably(const pugi::xml_document& document, const std::string& target)
{
    const std::string temp = target + ".floor.tmp";
    if (!document.save_file(temp.c_str()) || !Flush(temp.c_str(), O_RDONLY) ||
        ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return Complain(target, "cannot be written");
    }
    struct stat st {};
    g_lastOutput = ::stat(target.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
    return Flush(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY) || Complain(target, "its folder cannot be flushed");
}

} // namespace

bool Run(const Job& job)
{
    for (const std::string& input : job.inputs) {
        pugi::xml_document document;
        if (!Parse(document, input))
            return false;
    }
    pugi::xml_document output;
    if (!Parse(output, job.base))
        return false;
    pugi::xml_node root = output.document_element();
    for (const std::string& graft : job.grafts) {
        std::string bytes;
        if (!ReadFile(graft, bytes))
            return Complain(graft, "cannot be read");
        const pugi::xml_parse_result result = root.append_buffer(bytes.data(), bytes.size());
        if (!result)
            return Complain(graft, result.description());
    }
    return WriteDurably(output, job.target);
}

std::size_t LastOutputBytes()
{
    return g_lastOutput;
}

std::vector<std::string> CommandLine(const Job& job)
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string program = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    program = program.substr(0, program.find_last_of('/') + 1) + "pugixml_floor";
    std::vector<std::string> line{program};
    for (const std::string& input : job.inputs)
        line.insert(line.end(), {"--input", input});
    line.insert(line.end(), {"--base", job.base});
    for (const std::string& graft : job.grafts)
        line.insert(line.end(), {"--graft", graft});
    line.insert(line.end(), {"--target", job.target});
    return line;
}

} // namespace pugifloor
