// The project loader through a file, as `qxhost project set` uses it: open for editing,
// save over the file, open and save again. Properties:
//   - a file that does not open fails with a reason (GetLastError is not empty);
//   - a file that opens claims a format version this program writes: its FormatVersion,
//     where given, is a whole decimal number no greater than 1;
//   - a file that opens saves, and what is saved is XML 1.0 (characters and references);
//   - the saved file opens again and saves to the same bytes (the same model).

#include "FuzzSupport.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "vemo/ProjectAuthoring.h"
#include "vemo/model/BillApi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using VemoProjectLib::IBillProject;

struct Releaser {
    void operator()(IBillProject* project) const
    {
        if (project)
            project->Release();
    }
};
using ProjectPtr = std::unique_ptr<IBillProject, Releaser>;

std::string Utf8(const std::wstring& text)
{
    return tessel::text::ToUtf8(text);
}

// "1", " 01 ", "0": yes; "2", "1.0", "0x1", "abc", "1e0", "99999999999999999999": no.
bool IsSupportedVersionText(const std::wstring& value)
{
    std::size_t from = value.find_first_not_of(L" \t\r\n");
    if (from == std::wstring::npos)
        return value.empty();
    std::size_t to = value.find_last_not_of(L" \t\r\n");
    std::wstring digits = value.substr(from, to - from + 1);
    if (digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    digits.erase(0, std::min(digits.find_first_not_of(L'0'), digits.size()));
    return digits.empty() || digits == L"1";
}

// Saves the project over its file and answers the bytes written.
std::string SaveOver(IBillProject& project, const std::string& file, const char* property)
{
    if (!project.SaveAs(L""))
        qxfuzz::Finding(property, "SaveAs failed: " + Utf8(project.GetLastError()));
    std::string bytes;
    if (!qxfuzz::ReadFile(file, bytes))
        qxfuzz::Finding("set-up", "cannot read back " + file);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string file = qxfuzz::Scratch() + "/project.xmd";
    const std::wstring hostFile = tessel::path::FromPosix(file);
    if (!qxfuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size)))
        qxfuzz::Finding("set-up", "cannot write " + file);

    std::string first;
    {
        ProjectPtr project(VemoProjectLib::BILLAPI_NewBillProject());
        if (!project->LoadProject(hostFile, L"", 1)) {
            if (project->GetLastError().empty())
                qxfuzz::Finding("a file that does not open fails with a reason",
                                "LoadProject answered false with an empty GetLastError");
            return 0;
        }
        const std::wstring version = vemo::RootAttribute(project.get(), L"FormatVersion");
        if (!IsSupportedVersionText(version))
            qxfuzz::Finding("a file that opens claims a supported format version",
                            "opened with FormatVersion=\"" + Utf8(version) + "\"");
        first = SaveOver(*project, file, "a file that opens saves");
    }
    std::string what;
    const std::size_t bad = qxfuzz::FirstBadXmlCharacter(first, what);
    if (bad != std::string::npos)
        qxfuzz::Finding("what the model saves is XML 1.0", "the saved file holds " + what + " at " +
                                                                 qxfuzz::Around(first, bad));

    std::string second;
    {
        ProjectPtr project(VemoProjectLib::BILLAPI_NewBillProject());
        if (!project->LoadProject(hostFile, L"", 1))
            qxfuzz::Finding("what the model saved opens again", Utf8(project->GetLastError()));
        second = SaveOver(*project, file, "the reopened project saves");
    }
    if (first != second) {
        std::size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at])
            ++at;
        qxfuzz::Finding("the saved file reopens to the same model",
                        "the second save differs; first save " + qxfuzz::Around(first, at) + ", second save " +
                            qxfuzz::Around(second, at));
    }
    return 0;
}
