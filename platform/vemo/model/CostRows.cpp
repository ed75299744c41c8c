#include "CostRows.h"

#include <cmath>

namespace vemo {

VemoProjectLib::ICostTableRecord* CRowBase::GetParent() const
{
    return As<VemoProjectLib::ICostTableRecord>(Parent());
}

VemoProjectLib::ICostTableRecord* CRowBase::GetChild(int index) const
{
    return index < 0 ? nullptr : As<VemoProjectLib::ICostTableRecord>(Child(static_cast<std::size_t>(index)));
}

VemoProjectLib::ICostTableRecord* CRowBase::InsertChild(int index)
{
    const std::size_t at = index < 0 ? 0 : static_cast<std::size_t>(index);
    return As<VemoProjectLib::ICostTableRecord>(CNode::InsertNew(at, names::Row()));
}

bool CRowBase::RemoveChild(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= ChildCount())
        return false;
    CNode::RemoveChild(static_cast<std::size_t>(index));
    return true;
}

VemoProjectLib::IBillNode* CReckonTables::GetChild(int index) const
{
    CNode* child = index < 0 ? nullptr : Child(static_cast<std::size_t>(index));
    return child ? child->AsBillNode() : nullptr;
}

VemoProjectLib::IReckonTable* CReckonTables::AddTable()
{
    return As<VemoProjectLib::IReckonTable>(AppendNew(names::ReckonTable()));
}

bool CReckonTables::RemoveTable(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= ChildCount())
        return false;
    RemoveChild(static_cast<std::size_t>(index));
    return true;
}

std::wstring CReckonTables::GetAnalysisTypeName(int analysisType) const
{
    // The names live beside the collection, in its container.
    CNode* types = Parent() ? Parent()->FindChild(names::AnalysisTypes()) : nullptr;
    if (!types)
        return std::wstring();
    const std::string id = std::to_string(analysisType);
    for (CNode* type : ChildrenNamed(*types, names::AnalysisType()))
        if (type->Attr(names::Id()) == id)
            return type->WAttr(names::Name());
    return std::wstring();
}

void CReckonTables::SetAnalysisTypeName(int analysisType, const std::wstring& name)
{
    if (!Parent())
        return;
    CNode* types = Parent()->EnsureChild(names::AnalysisTypes());
    const std::string id = std::to_string(analysisType);
    for (CNode* type : ChildrenNamed(*types, names::AnalysisType()))
        if (type->Attr(names::Id()) == id) {
            type->SetWAttr(names::Name(), name);
            return;
        }
    CNode* type = types->AppendNew(names::AnalysisType());
    type->SetAttr(names::Id(), id);
    type->SetWAttr(names::Name(), name);
}

namespace {

// Sum of the child rows' amounts into every row that has child rows, bottom up.
double SumRows(CNode& row, bool round)
{
    double sum = 0.0;
    bool hasRows = false;
    for (const auto& child : row.Children())
        if (child->GetNameAtom() == names::Row()) {
            hasRows = true;
            sum += SumRows(*child, round);
        }
    if (hasRows)
        row.SetNumAttr(names::Amount(), sum);
    if (round && row.FindAttr(names::Amount()))
        row.SetNumAttr(names::Amount(), std::round(row.NumAttr(names::Amount(), 0.0) * 100.0) / 100.0);
    return row.NumAttr(names::Amount(), 0.0);
}

} // namespace

void CReckonTables::RefreshFeeTables(int mode, int options)
{
    if (mode != 1)
        return;
    for (CNode* table : ChildrenNamed(*this, names::ReckonTable()))
        for (const auto& row : table->Children())
            if (row->GetNameAtom() == names::Row())
                SumRows(*row, (options & 1) != 0);
}

VemoProjectLib::IReckonTableCollection* CFeeTables::GetFeeTables()
{
    return As<VemoProjectLib::IReckonTableCollection>(EnsureChild(names::ReckonTables()));
}

int CFeeSet::GetTableCount() const
{
    CNode* tables = FindChild(names::ReckonTables());
    return tables ? CountNamed(*tables, names::ReckonTable()) : 0;
}

VemoProjectLib::IReckonTableCollection* CFeeSet::GetTables()
{
    return As<VemoProjectLib::IReckonTableCollection>(EnsureChild(names::ReckonTables()));
}

VemoProjectLib::IFeeSet* CFeeSetLibrary::GetFeeSet(int index) const
{
    return As<VemoProjectLib::IFeeSet>(ChildNamedAt(*this, names::FeeSet(), index));
}

VemoProjectLib::IFeeSet* CFeeSetLibrary::FindFeeSet(const std::wstring& name) const
{
    const std::string key = ToStore(name);
    for (CNode* set : ChildrenNamed(*this, names::FeeSet()))
        if (set->Attr(names::Name()) == key)
            return As<VemoProjectLib::IFeeSet>(set);
    return nullptr;
}

VemoProjectLib::IFeeSet* CFeeSetLibrary::AddFeeSet(const std::wstring& name)
{
    if (VemoProjectLib::IFeeSet* found = FindFeeSet(name))
        return found;
    CNode* set = AppendNew(names::FeeSet());
    set->SetWAttr(names::Name(), name);
    return As<VemoProjectLib::IFeeSet>(set);
}

bool CFeeSetLibrary::ApplyFeeSet(VemoProjectLib::IFeeSet* feeSet)
{
    auto* set = dynamic_cast<CFeeSet*>(feeSet);
    if (!set || set->Parent() != this || !Parent())
        return false;
    CNode* container = Parent()->EnsureChild(names::FeeTables());
    CNode* target = container->EnsureChild(names::ReckonTables());
    CNode* source = set->EnsureChild(names::ReckonTables());
    target->ReadFrom(*source);
    SetAttr(names::Current(), set->Attr(names::Name()));
    return true;
}

} // namespace vemo
