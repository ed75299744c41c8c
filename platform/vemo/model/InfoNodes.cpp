#include "InfoNodes.h"

#include "Password.h"

#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"

#include <charconv>

namespace vemo {

namespace {

const std::wstring kProjectTypeKey = L"工程类型";
const std::wstring kStyleKey = L"项目类型";
const std::wstring kProfessionKey = L"专业类型";
const std::wstring kVoltageKey = L"电压等级";
const std::wstring kQualityKey = L"工程性质";
const std::wstring kReformKey = L"工程改造性质";

// An enumeration read from its text: the converter's value, else a decimal number, else -1.
int Typed(const CProjectInfo& info, const std::wstring& key, int (*convert)(const std::wstring&, int))
{
    const std::wstring text = info.GetInfo(key, std::wstring());
    int value = convert(text, -1);
    if (value != -1 || text.empty())
        return value;
    const std::string digits = ToStore(text);
    int number = -1;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return ec == std::errc() && ptr == digits.data() + digits.size() ? number : -1;
}

void PutTyped(CProjectInfo& info, const std::wstring& key, const std::wstring& text, int value)
{
    info.SetInfo(key, text.empty() ? std::to_wstring(value) : text, std::wstring());
}

bool IsPasswordKey(const std::wstring& key)
{
    return key == VemoProjectLib::ProjectInfoEnumToText(VemoProjectLib::kInfoProjectPassword) ||
           key == VemoProjectLib::ProjectInfoEnumToText(VemoProjectLib::kInfoReadOnlyPassword);
}

} // namespace

const std::vector<std::wstring>& CalcComponentNames()
{
    static const std::vector<std::wstring> names = {L"计价设置", L"精度设置", L"调差设置", L"费用设置", L"报表设置"};
    return names;
}

std::wstring CCalcComponent::GetValue(const std::wstring& key) const
{
    const std::string k = ToStore(key);
    for (CNode* setting : ChildrenNamed(*this, names::Setting()))
        if (setting->Attr(names::Key()) == k)
            return setting->WAttr(names::Value());
    return std::wstring();
}

void CCalcComponent::SetValue(const std::wstring& key, const std::wstring& value)
{
    const std::string k = ToStore(key);
    for (CNode* setting : ChildrenNamed(*this, names::Setting()))
        if (setting->Attr(names::Key()) == k) {
            setting->SetWAttr(names::Value(), value);
            return;
        }
    CNode* setting = AppendNew(names::Setting());
    setting->SetAttr(names::Key(), k);
    setting->SetWAttr(names::Value(), value);
}

std::vector<std::wstring> CCalcComponent::GetKeys() const
{
    std::vector<std::wstring> keys;
    for (CNode* setting : ChildrenNamed(*this, names::Setting()))
        keys.push_back(setting->WAttr(names::Key()));
    return keys;
}

VemoProjectLib::ICostTable* CLoanInterestTable::GetFormulaData()
{
    return As<VemoProjectLib::ICostTable>(EnsureChild(names::FormulaData()));
}

int CProjectInfo::GetProjectType() const { return Typed(*this, kProjectTypeKey, VemoProjectLib::TextTobpProjectType); }
void CProjectInfo::SetProjectType(int type)
{
    PutTyped(*this, kProjectTypeKey, VemoProjectLib::bpProjectTypeToText(type), type);
}
int CProjectInfo::GetBillProjectStyle() const
{
    return Typed(*this, kStyleKey, VemoProjectLib::TextTobpBillPrjStyleEnum);
}
void CProjectInfo::SetBillProjectStyle(int style)
{
    PutTyped(*this, kStyleKey, VemoProjectLib::bpBillPrjStyleEnumToText(style), style);
}
int CProjectInfo::GetVoltageLevel() const
{
    return Typed(*this, kVoltageKey, VemoProjectLib::TextTobpProjectVoltageEnum);
}
int CProjectInfo::GetProfession() const { return Typed(*this, kProfessionKey, VemoProjectLib::TextTobpBillSpeTypeEnum); }
void CProjectInfo::SetProfession(int profession)
{
    PutTyped(*this, kProfessionKey, VemoProjectLib::bpBillSpeTypeEnumToText(profession), profession);
}
int CProjectInfo::GetProjectQuality() const { return Typed(*this, kQualityKey, VemoProjectLib::TextTobpProjectQuality); }
int CProjectInfo::GetReformQuality() const
{
    return Typed(*this, kReformKey, VemoProjectLib::TextTobpProjectReformQuality);
}

CNode* CProjectInfo::FindItem(const std::string& key) const
{
    for (const auto& child : Children())
        if (child->GetNameAtom() == names::Item()) {
            const Text* k = child->FindAttr(names::Key());
            if (k && *k == key)
                return child;
        }
    return nullptr;
}

std::wstring CProjectInfo::GetInfo(const std::wstring& key, const std::wstring& defaultValue) const
{
    CNode* item = FindItem(ToStore(key));
    return item ? item->WAttr(names::Value()) : defaultValue;
}

void CProjectInfo::PutRaw(const std::string& key, const std::string& value)
{
    CNode* item = FindItem(key);
    if (!item) {
        item = AppendNew(names::Item());
        item->SetAttr(names::Key(), key);
    }
    item->SetAttr(names::Value(), value);
}

bool CProjectInfo::SetInfo(const std::wstring& key, const std::wstring& value, const std::wstring& group)
{
    if (key.empty())
        return false;
    std::string stored = ToStore(value);
    if (IsPasswordKey(key) && !stored.empty() && !password::IsVerifier(stored)) {
        stored = password::MakeVerifier(stored);
        if (stored.empty())
            return false;
    }
    const std::string k = ToStore(key);
    PutRaw(k, stored);
    if (!group.empty())
        FindItem(k)->SetWAttr(names::Group(), group);
    return true;
}

bool CProjectInfo::HasInfo(const std::wstring& key) const
{
    return FindItem(ToStore(key)) != nullptr;
}

bool CProjectInfo::RemoveInfo(const std::wstring& key)
{
    const std::string k = ToStore(key);
    for (std::size_t i = 0; i < ChildCount(); ++i) {
        CNode* child = Child(i);
        if (child->GetNameAtom() == names::Item() && child->Attr(names::Key()) == k) {
            RemoveChild(i);
            return true;
        }
    }
    return false;
}

std::vector<std::wstring> CProjectInfo::GetInfoKeys() const
{
    std::vector<std::wstring> keys;
    for (CNode* item : ChildrenNamed(*this, names::Item()))
        keys.push_back(item->WAttr(names::Key()));
    return keys;
}

std::wstring CProjectInfo::GetInfoGroup(const std::wstring& key) const
{
    CNode* item = FindItem(ToStore(key));
    return item ? item->WAttr(names::Group()) : std::wstring();
}

std::vector<VemoProjectLib::ICalcComponent*> CProjectInfo::GetCalcComponents()
{
    CNode* settings = EnsureChild(names::CalcSettings());
    std::vector<VemoProjectLib::ICalcComponent*> components;
    for (const std::wstring& name : CalcComponentNames()) {
        const std::string key = ToStore(name);
        CNode* found = nullptr;
        for (CNode* component : ChildrenNamed(*settings, names::CalcComponent()))
            if (component->Attr(names::Name()) == key) {
                found = component;
                break;
            }
        if (!found) {
            found = settings->AppendNew(names::CalcComponent());
            found->SetAttr(names::Name(), key);
        }
        components.push_back(As<VemoProjectLib::ICalcComponent>(found));
    }
    return components;
}

VemoProjectLib::ILoanInterestTable* CProjectInfo::GetLoanInterestTable()
{
    return As<VemoProjectLib::ILoanInterestTable>(FindChild(names::LoanInterestTable()));
}

VemoProjectLib::IParameter* CParameterTable::GetAt(int index) const
{
    return As<VemoProjectLib::IParameter>(ChildNamedAt(*this, names::Parameter(), index));
}

VemoProjectLib::IParameter* CParameterTable::Find(const std::wstring& code) const
{
    const std::string key = ToStore(code);
    for (CNode* parameter : ChildrenNamed(*this, names::Parameter()))
        if (parameter->Attr(names::Code()) == key)
            return As<VemoProjectLib::IParameter>(parameter);
    return nullptr;
}

VemoProjectLib::IParameter* CParameterTable::Add(const std::wstring& code)
{
    if (code.empty())
        return nullptr;
    if (VemoProjectLib::IParameter* found = Find(code))
        return found;
    CNode* parameter = AppendNew(names::Parameter());
    parameter->SetWAttr(names::Code(), code);
    return As<VemoProjectLib::IParameter>(parameter);
}

VemoProjectLib::IResourceNode* CParameterResources::GetAt(int index) const
{
    return As<VemoProjectLib::IResourceNode>(ChildNamedAt(*this, names::Resource(), index));
}

VemoProjectLib::IResourceNode* CParameterResources::Add()
{
    return As<VemoProjectLib::IResourceNode>(AppendNew(names::Resource()));
}

VemoProjectLib::IBillProjectInfo* CCommonPart::GetProjectInfo()
{
    return As<VemoProjectLib::IBillProjectInfo>(EnsureChild(names::ProjectInfo()));
}

VemoProjectLib::IParameterTable* CCommonPart::GetParameterTable()
{
    return As<VemoProjectLib::IParameterTable>(EnsureChild(names::ParameterTable()));
}

std::wstring CCommonPart::GetPluginName() const
{
    return GetTypedValue(L"插件名称", 2);
}

std::wstring CCommonPart::GetTypedValue(const std::wstring& key, int kind) const
{
    if (kind == 1) {
        auto* table = dynamic_cast<CParameterTable*>(FindChild(names::ParameterTable()));
        VemoProjectLib::IParameter* parameter = table ? table->Find(key) : nullptr;
        return parameter ? parameter->GetValue() : std::wstring();
    }
    if (kind == 2) {
        auto* info = dynamic_cast<CProjectInfo*>(FindChild(names::ProjectInfo()));
        return info ? info->GetInfo(key, std::wstring()) : std::wstring();
    }
    return std::wstring();
}

} // namespace vemo
