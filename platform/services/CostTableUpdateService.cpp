#include "qxservices/CostTableUpdateService.h"

#include "tessel/Xml.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/Enums.h"

#include <algorithm>
#include <vector>

namespace qxservices {

namespace {

using namespace VemoProjectLib;

struct DivisionTables {
    unsigned layer;
    unsigned measure;
    unsigned statutory;
};

// Each division's cost tables, in the order a new project lists them.
constexpr DivisionTables kDivisions[] = {
    {kLayerBuilding, kCostMeasureBuilding, kCostFeeBuilding},
    {kLayerInstall, kCostMeasureInstall, kCostFeeInstall},
    {kLayerLine, kCostMeasureLine, kCostFeeLine},
    {kLayerDemolish, kCostMeasureDemolish, kCostFeeDemolish},
};

void AddTable(ITableContainer& tables, unsigned kind)
{
    if (tables.GetCostTable(kind))
        return;
    ICostTable* table = tables.AddCostTable(kind);
    if (!table)
        return;
    // A new table carries its kind's name, as the tables of a new project do.
    tessel::access::CXmlDocument document;
    tessel::access::CXmlElement element = document.CreateRoot(L"CostTable");
    element.SetAttribute(L"Name", bpBillItemCostTypeEnumToText(kind));
    table->ReadFromElement(element);
}

bool IsDecimalSerial(const std::wstring& serial)
{
    return !serial.empty() && std::all_of(serial.begin(), serial.end(), [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || c == L'.';
    });
}

// Rows without a serial number among siblings that have none either get 1, 2, ... below
// the top, and "<parent's serial>.1" ... below a row whose serial is a decimal number
// ("2.1"); rows under another kind of serial ("一") are numbered from 1.
void NumberRows(ICostTableRecord* root)
{
    if (!root)
        return;
    std::vector<ICostTableRecord*> stack{root};
    while (!stack.empty()) {
        ICostTableRecord* parent = stack.back();
        stack.pop_back();
        std::vector<ICostTableRecord*> children;
        for (int i = 0; i < parent->GetChildCount(); ++i)
            if (ICostTableRecord* child = parent->GetChild(i))
                children.push_back(child);
        // A row without children (most rows) numbers nothing.
        if (children.empty())
            continue;
        const bool unnumbered = std::all_of(children.begin(), children.end(),
                                            [](ICostTableRecord* row) { return row->GetSerialNumber().empty(); });
        if (unnumbered) {
            const std::wstring parentSerial = parent == root ? std::wstring() : parent->GetSerialNumber();
            const std::wstring prefix = IsDecimalSerial(parentSerial) ? parentSerial + L"." : std::wstring();
            for (std::size_t i = 0; i < children.size(); ++i)
                children[i]->SetSerialNumber(prefix + std::to_wstring(i + 1));
        }
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

} // namespace

void CostTableUpdateService::UpdateCostTables(IBillProject* project)
{
    if (!project)
        return;
    ITableContainer* tables = project->GetTableContainer();
    if (!tables)
        return;
    const std::vector<unsigned> layers = tables->GetItemLayerKinds();
    for (const DivisionTables& division : kDivisions) {
        if (std::find(layers.begin(), layers.end(), division.layer) == layers.end())
            continue;
        AddTable(*tables, division.measure);
        AddTable(*tables, division.statutory);
    }
    for (unsigned kind : tables->GetCostTableKinds())
        if (ICostTable* table = tables->GetCostTable(kind))
            NumberRows(table->GetRootRecord());
}

} // namespace qxservices
