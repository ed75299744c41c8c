#include "ProjectNodes.h"

#include <bit>

namespace vemo {

CNode* CTables::FindKind(Name name, unsigned kind) const
{
    for (const auto& child : Children())
        if (child->GetNameAtom() == name && KindAttr(*child) == kind)
            return child;
    return nullptr;
}

CNode* CTables::AddKind(Name name, unsigned kind)
{
    if (!std::has_single_bit(kind))
        return nullptr;
    if (CNode* found = FindKind(name, kind))
        return found;
    CNode* node = AppendNew(name);
    SetKindAttr(*node, kind);
    return node;
}

VemoProjectLib::IItemLayerManager* CTables::GetItemLayer(unsigned kind)
{
    return As<VemoProjectLib::IItemLayerManager>(FindKind(names::ItemLayer(), kind));
}

VemoProjectLib::ICostTable* CTables::GetCostTable(unsigned kind)
{
    return As<VemoProjectLib::ICostTable>(FindKind(names::CostTable(), kind));
}

VemoProjectLib::ICostTable* CTables::GetSurveyFeeTable()
{
    return As<VemoProjectLib::ICostTable>(FindChild(names::SurveyFeeTable()));
}

VemoProjectLib::ICostTable* CTables::GetDesignFeeTable()
{
    return As<VemoProjectLib::ICostTable>(FindChild(names::DesignFeeTable()));
}

VemoProjectLib::ICostTable* CTables::GetSupervisionFeeTable()
{
    return As<VemoProjectLib::ICostTable>(FindChild(names::SupervisionFeeTable()));
}

std::vector<unsigned> CTables::GetItemLayerKinds() const
{
    std::vector<unsigned> kinds;
    for (CNode* layer : ChildrenNamed(*this, names::ItemLayer()))
        kinds.push_back(KindAttr(*layer));
    return kinds;
}

std::vector<unsigned> CTables::GetCostTableKinds() const
{
    std::vector<unsigned> kinds;
    for (CNode* table : ChildrenNamed(*this, names::CostTable()))
        kinds.push_back(KindAttr(*table));
    return kinds;
}

VemoProjectLib::IItemLayerManager* CTables::AddItemLayer(unsigned kind)
{
    return As<VemoProjectLib::IItemLayerManager>(AddKind(names::ItemLayer(), kind));
}

VemoProjectLib::ICostTable* CTables::AddCostTable(unsigned kind)
{
    return As<VemoProjectLib::ICostTable>(AddKind(names::CostTable(), kind));
}

VemoProjectLib::IFreeReport* CFreeReports::GetAt(int index) const
{
    return As<VemoProjectLib::IFreeReport>(ChildNamedAt(*this, names::Report(), index));
}

VemoProjectLib::IFreeReport* CFreeReports::Add(const std::wstring& name, int kind)
{
    CNode* report = AppendNew(names::Report());
    report->SetWAttr(names::Name(), name);
    report->SetIntAttr(names::Kind(), kind);
    return As<VemoProjectLib::IFreeReport>(report);
}

bool CFreeReports::RemoveAt(int index)
{
    int at = IndexOfNamed(*this, names::Report(), index);
    if (at < 0)
        return false;
    RemoveChild(static_cast<std::size_t>(at));
    return true;
}

VemoProjectLib::IDataEntry* CDataEntries::GetAt(int index) const
{
    return As<VemoProjectLib::IDataEntry>(ChildNamedAt(*this, names::Entry(), index));
}

VemoProjectLib::IDataEntry* CDataEntries::Find(const std::wstring& name) const
{
    const std::string key = ToStore(name);
    for (CNode* entry : ChildrenNamed(*this, names::Entry()))
        if (entry->Attr(names::Name()) == key)
            return As<VemoProjectLib::IDataEntry>(entry);
    return nullptr;
}

VemoProjectLib::IDataEntry* CDataEntries::Add(const std::wstring& name)
{
    if (name.empty())
        return nullptr;
    if (VemoProjectLib::IDataEntry* found = Find(name))
        return found;
    CNode* entry = AppendNew(names::Entry());
    entry->SetWAttr(names::Name(), name);
    return As<VemoProjectLib::IDataEntry>(entry);
}

bool CDataEntries::Remove(const std::wstring& name)
{
    const std::string key = ToStore(name);
    for (std::size_t i = 0; i < ChildCount(); ++i) {
        CNode* child = Child(i);
        if (child->GetNameAtom() == names::Entry() && child->Attr(names::Name()) == key) {
            RemoveChild(i);
            return true;
        }
    }
    return false;
}

bool CProjectRoot::IsSlot(Name name) const
{
    return name == names::CommonPart() || name == names::ParameterResources() || name == names::Tables()
           || name == names::FeeTables() || name == names::FeeSetLibrary() || name == names::EditState()
           || name == names::FreeReports() || name == names::DataEntries();
}

} // namespace vemo
