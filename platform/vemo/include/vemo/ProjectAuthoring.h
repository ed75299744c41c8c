#pragma once

// Authoring operations for product data and tests (platform code only): what the
// project commands of qxhost need beyond the model's interfaces.

#include "vemo/Export.h"

#include <memory>
#include <string>
#include <string_view>

namespace VemoProjectLib {
class IBillProject;
}

namespace vemo {

// Whether saving stamps item 98 with the running version (default true). Off lets an
// author write a project that claims another version.
VEMO_API void SetStampVersionOnSave(VemoProjectLib::IBillProject* project, bool on);
// Marks a project as restricted (IsRestricted) or clears the mark.
VEMO_API void SetRestricted(VemoProjectLib::IBillProject* project, bool on);
// An attribute of the project's document element ("FormatVersion", "ItemTpye"); "" when absent.
VEMO_API std::wstring RootAttribute(VemoProjectLib::IBillProject* project, const std::wstring& name);
// Sets or (with an empty value) removes an attribute of the document element.
VEMO_API void SetRootAttribute(VemoProjectLib::IBillProject* project, const std::wstring& name,
                               const std::wstring& value);
// The document format a FormatVersion text names: decimal digits only ("1"). False for
// anything else (empty, blanks, a sign, a fraction, an exponent, "0x"); a number beyond
// int's range gives INT_MAX, newer than any format. The loader refuses a file whose
// version this does not read, or that is newer than the model's.
VEMO_API bool ParseFormatVersion(std::wstring_view text, int& version);
// The format version of the project's document (1 when the file names none).
VEMO_API int FormatVersionOf(VemoProjectLib::IBillProject* project);
// The information items of a project in file order, each with what GetInfo and
// GetInfoGroup answer for its key (the first item of that key), found in one pass: a
// file may hold millions of items, and asking GetInfo for each key takes their square.
struct InfoItemText {
    std::wstring key;
    std::wstring value;
    std::wstring group;
};
class VEMO_API InfoItemList {
public:
    explicit InfoItemList(VemoProjectLib::IBillProject* project);
    ~InfoItemList();
    InfoItemList(const InfoItemList&) = delete;
    InfoItemList& operator=(const InfoItemList&) = delete;
    // The children of the information part; At answers false for those that are no item.
    std::size_t Count() const;
    bool At(std::size_t index, InfoItemText& item) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
// The document text the project would be saved as.
VEMO_API std::string ProjectDocumentText(VemoProjectLib::IBillProject* project);

} // namespace vemo
