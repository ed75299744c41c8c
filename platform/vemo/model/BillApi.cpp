#include "BillProject.h"

#include "tessel/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include "Password.h"

#include "vemo/PasswordCost.h"
#include "vemo/ProjectAuthoring.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"

namespace VemoProjectLib {

IBillProject* BILLAPI_NewBillProject()
{
    return new (std::nothrow) vemo::CBillProject();
}

bool BILLAPI_SetResTcXs(int item, IBillProject* project, double coefficient)
{
    const std::wstring& key = ProjectInfoEnumToText(item);
    if (!project || key.empty())
        return false;
    IBillCommonPart* common = project->GetCommonPart();
    IBillProjectInfo* info = common ? common->GetProjectInfo() : nullptr;
    if (!info)
        return false;
    return info->SetInfo(key, vemo::FromStore(vemo::FormatNumber(coefficient)), L"调差系数");
}

int BILLAPI_GetAnaysisItemType(bool recycle, unsigned layerKind)
{
    if (recycle)
        return kAnalysisRecovery;
    switch (layerKind) {
    case kLayerBuilding: case kLayerMeasureBuilding: return kAnalysisBuilding;
    case kLayerInstall: case kLayerMeasureInstall: return kAnalysisInstall;
    case kLayerLine: case kLayerMeasureLine: return kAnalysisLine;
    case kLayerDemolish: case kLayerMeasureDemolish: return kAnalysisDemolish;
    case kLayerDebrisBuilding: return kAnalysisDebrisBuilding;
    case kLayerDebrisInstall: return kAnalysisDebrisInstall;
    case kLayerDebris: return kAnalysisDebris;
    case kLayerDaywork: return kAnalysisDaywork;
    case kLayerComponent: return kAnalysisComponent;
    default: return kAnalysisNone;
    }
}

std::vector<unsigned> GetbpBillItemTypeEnumDefines()
{
    std::vector<unsigned> kinds;
    for (unsigned bit = 0; bit < 32; ++bit)
        if (!bpBillItemTypeEnumToText(1u << bit).empty())
            kinds.push_back(1u << bit);
    return kinds;
}

int BILLAPI_PasswordLength(const std::wstring& password)
{
    std::size_t units = 0;
    for (wchar_t c : password)
        units += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    return static_cast<int>(std::min<std::size_t>(units, std::numeric_limits<int>::max()));
}

bool BILLAPI_VerifyPassword(const std::wstring& verifier, const std::wstring& typed)
{
    if (BILLAPI_PasswordLength(typed) > MaxPasswordLength)
        return false;
    return vemo::password::Verify(vemo::ToStore(verifier), vemo::ToStore(typed));
}

std::wstring BILLAPI_MakePasswordVerifier(const std::wstring& password)
{
    if (password.empty() || BILLAPI_PasswordLength(password) > MaxPasswordLength)
        return std::wstring();
    return vemo::FromStore(vemo::password::MakeVerifier(vemo::ToStore(password)));
}

} // namespace VemoProjectLib

namespace vemo {

void SetStampVersionOnSave(VemoProjectLib::IBillProject* project, bool on)
{
    if (auto* p = dynamic_cast<CBillProject*>(project))
        p->SetStampVersion(on);
}

void SetRestricted(VemoProjectLib::IBillProject* project, bool on)
{
    if (auto* p = dynamic_cast<CBillProject*>(project))
        p->Root().SetBoolAttr(names::Restricted(), on);
}

std::wstring RootAttribute(VemoProjectLib::IBillProject* project, const std::wstring& name)
{
    auto* p = dynamic_cast<CBillProject*>(project);
    return p ? p->Root().WAttr(Intern(ToStore(name))) : std::wstring();
}

namespace {

// A name the file can hold and read back: a letter, '_', ':' or any non-ASCII character
// first, then those, digits, '-' and '.'.
bool IsXmlName(const std::wstring& name)
{
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        const bool start = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c == L':' || c >= 0x80;
        const bool later = (c >= L'0' && c <= L'9') || c == L'-' || c == L'.';
        if (!start && !(i > 0 && later))
            return false;
    }
    return ToStore(name) == tessel::text::ToUtf8(name);
}

} // namespace

void SetRootAttribute(VemoProjectLib::IBillProject* project, const std::wstring& name, const std::wstring& value)
{
    auto* p = dynamic_cast<CBillProject*>(project);
    if (!p || !IsXmlName(name) || name == L"FormatVersion")
        return;
    if (value.empty())
        p->Root().RemoveAttr(Intern(ToStore(name)));
    else
        p->Root().SetWAttr(Intern(ToStore(name)), value);
}

bool ParseFormatVersion(std::wstring_view text, int& version)
{
    std::string digits;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        digits.push_back(static_cast<char>(c));
    }
    return ParseFormatVersion(std::string_view(digits), version);
}

int FormatVersionOf(VemoProjectLib::IBillProject* project)
{
    auto* p = dynamic_cast<CBillProject*>(project);
    const Text* text = p ? p->Root().FindAttr(names::FormatVersion()) : nullptr;
    int version = kFormatVersion;
    if (text && !ParseFormatVersion(std::string_view(*text), version))
        return kFormatVersion;
    return version;
}

struct InfoItemList::State {
    const CNode* info = nullptr;
    std::unordered_map<std::string_view, const CNode*> firstByKey;
};

InfoItemList::InfoItemList(VemoProjectLib::IBillProject* project) : m_state(std::make_unique<State>())
{
    auto* p = dynamic_cast<CBillProject*>(project);
    if (!p)
        return;
    m_state->info = p->Root().EnsureChild(names::CommonPart())->EnsureChild(names::ProjectInfo());
    for (const auto& child : m_state->info->Children())
        if (child->GetNameAtom() == names::Item())
            if (const Text* key = child->FindAttr(names::Key()))
                m_state->firstByKey.emplace(std::string_view(*key), child);
}

InfoItemList::~InfoItemList() = default;

std::size_t InfoItemList::Count() const
{
    return m_state->info ? m_state->info->ChildCount() : 0;
}

bool InfoItemList::At(std::size_t index, InfoItemText& item) const
{
    const CNode* child = m_state->info ? m_state->info->Child(index) : nullptr;
    if (!child || child->GetNameAtom() != names::Item())
        return false;
    const Text* key = child->FindAttr(names::Key());
    // GetInfo answers the first item that has the key; an item without a key reads as
    // the key "".
    const auto first = m_state->firstByKey.find(key ? std::string_view(*key) : std::string_view());
    item.key = child->WAttr(names::Key());
    item.value = first != m_state->firstByKey.end() ? first->second->WAttr(names::Value()) : std::wstring();
    item.group = first != m_state->firstByKey.end() ? first->second->WAttr(names::Group()) : std::wstring();
    return true;
}

std::string ProjectDocumentText(VemoProjectLib::IBillProject* project)
{
    std::string text;
    if (auto* p = dynamic_cast<CBillProject*>(project))
        WriteDocument(p->Root(), text);
    return text;
}

} // namespace vemo
