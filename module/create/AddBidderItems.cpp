#include "create/AddBidderItems.h"

#include "vemo/model/Enums.h"

#include <string>

namespace {

using namespace VemoProjectLib;

const wchar_t* const BidderNumber = L"二";
const wchar_t* const BidderName = L"投标人增列项目";
const wchar_t* const BidderCode = L"ZLXM";
constexpr int BidderFlag = 1;

constexpr unsigned BidderLayerKinds[] = {kLayerMeasureBuilding, kLayerMeasureInstall, kLayerMeasureLine,
                                        kLayerMeasureDemolish};
// The measure tables only: statutory fees (规费) are not competitive, so a bidder adds no
// row of its own to them.
constexpr unsigned BidderCostKinds[] = {kCostMeasureBuilding, kCostMeasureInstall, kCostMeasureLine,
                                        kCostMeasureDemolish};
// The other-items table of the tender carries the entry only in the editions that
// have it.
constexpr unsigned OtherTenderKind = kCostOtherTender;

// The numeric fields the new layer entry takes over from the layer's first item.
constexpr int CopiedFields[] = {2, 3, 4};

ITableContainer* Tables(IBillProject* project)
{
    return project ? project->GetTableContainer() : nullptr;
}

bool IsKnownEdition(IBillProject* project)
{
    IBillCommonPart* common = project->GetCommonPart();
    IBillProjectInfo* info = common ? common->GetProjectInfo() : nullptr;
    if (!info)
        return false;
    const std::wstring edition = info->GetInfo(L"清单规范", L"");
    return edition == L"2014版" || edition == L"2017版";
}

} // namespace

void AddBidderItems(IBillProject* project)
{
    if (!project)
        return;
    const bool knownEdition = IsKnownEdition(project);
    for (unsigned kind : BidderLayerKinds)
        AddBidderLayerItem(project, kind);
    for (unsigned kind : BidderCostKinds)
        AddBidderCostRow(project, kind);
    if (knownEdition)
        AddBidderCostRow(project, OtherTenderKind);
}

bool AddBidderLayerItem(IBillProject* project, unsigned kind)
{
    ITableContainer* tables = Tables(project);
    IItemLayerManager* layer = tables ? tables->GetItemLayer(kind) : nullptr;
    if (!layer)
        return false;
    IItemLayerNode* item = layer->InsertItem(layer->GetItemCount());
    if (!item)
        return false;
    item->SetSerialNumber(BidderNumber);
    item->SetName(BidderName);
    item->SetValue(100.0);
    item->SetFlag(BidderFlag);
    item->SetCode(BidderCode);
    // In an empty layer the first item is the new one: its fields stay as the model
    // gives them.
    if (const IItemLayerNode* first = layer->GetItem(0)) {
        for (int field : CopiedFields)
            item->SetNumField(field, first->GetNumField(field));
    }
    return true;
}

bool AddBidderCostRow(IBillProject* project, unsigned kind)
{
    ITableContainer* tables = Tables(project);
    ICostTable* table = tables ? tables->GetCostTable(kind) : nullptr;
    ICostTableRecord* root = table ? table->GetRootRecord() : nullptr;
    if (!root)
        return false;
    ICostTableRecord* row = root->InsertChild(root->GetChildCount());
    if (!row)
        return false;
    row->SetSerialNumber(BidderNumber);
    row->SetName(BidderName);
    row->SetValue(L"100");
    row->SetFlag(BidderFlag);
    row->SetCode(BidderCode);
    return true;
}
