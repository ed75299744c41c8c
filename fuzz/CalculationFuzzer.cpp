// The project calculation (platform/services: ProjectCalcService, LayerBases, Formula) on a
// project made from the input: its lines are a bill item's quantity, unit price, labour and
// machinery texts, a labour coefficient, the terrain share of hills, then up to 24
// formula and rate pairs of summary rows (R0, R1, …, which may name each other, the
// parameters, the layer's bases) and up to 8 parameter values (P0 …). Properties:
//   - a calculation that fails changes no amount;
//   - one that succeeds writes every computed amount as a plain decimal of at most two
//     decimals, and computing again changes nothing;
//   - computing without writing agrees with computing and writing about whether it
//     succeeds.

#include "FuzzSupport.h"

#include "qxservices/ProjectCalcService.h"
#include "tessel/Decimal.h"
#include "tessel/Utf8.h"
#include "tessel/Xml.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/CostTable.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ItemLayer.h"
#include "vemo/model/ProjectInfo.h"
#include "vemo/model/TableContainer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace VemoProjectLib;

constexpr std::size_t kMaxRows = 24;
constexpr std::size_t kMaxParameters = 8;

std::vector<std::wstring> Lines(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::wstring> lines;
    std::string line;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            lines.push_back(tessel::text::FromUtf8(line));
            line.clear();
        } else {
            line.push_back(static_cast<char>(data[i]));
        }
    }
    return lines;
}

std::vector<std::wstring> Amounts(ICostTableRecord* root)
{
    std::vector<std::wstring> amounts;
    for (int i = 0; i < root->GetChildCount(); ++i)
        amounts.push_back(root->GetChild(i)->GetAmountText());
    return amounts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const std::vector<std::wstring> lines = Lines(data, size);
    const auto line = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::wstring(); };

    IBillProject* project = BILLAPI_NewBillProject();
    IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
    info->SetInfo(L"人工调差系数", line(4), L"");
    info->SetInfo(L"丘陵人工调整系数", L"1.10", L"");
    info->SetInfo(L"丘陵机械调整系数", L"1.05", L"");
    ITableContainer* tables = project->GetTableContainer();
    IItemLayerManager* layer = tables->AddItemLayer(kLayerInstall);
    if (layer) {
        IItemLayerNode* node = layer->InsertItem(0);
        IBillItem* item = node ? node->InsertBillItem(0) : nullptr;
        if (item) {
            item->SetCode(L"B1");
            item->SetPrice(BillPrice::Unit, 0); // priced; the input's texts replace the numbers below
        }
    }
    IDataEntry* features = project->GetDataEntries()->Add(L"XMLDATA_线路特征设置");
    if (features) {
        tessel::access::CXmlDocument document;
        tessel::access::CXmlElement root = document.CreateRoot(L"Entry");
        tessel::access::CXmlElement hills = root.AppendChild(L"Item");
        hills.SetAttribute(L"名称", L"丘陵比例");
        hills.SetAttribute(L"值", line(5));
        features->ReadFromElement(root);
    }
    ICostTable* summary = tables->AddCostTable(kCostProject);
    ICostTableRecord* root = summary ? summary->GetRootRecord() : nullptr;
    std::size_t next = 6;
    for (std::size_t r = 0; root && r < kMaxRows && next < lines.size() && !lines[next].empty(); ++r, next += 2) {
        ICostTableRecord* row = root->InsertChild(root->GetChildCount());
        row->SetCode(L"R" + std::to_wstring(r));
        row->SetFormula(lines[next]);
        row->SetSecondValue(line(next + 1));
    }
    ++next;
    IParameterTable* parameters = project->GetCommonPart()->GetParameterTable();
    for (std::size_t p = 0; p < kMaxParameters && next < lines.size(); ++p, ++next)
        parameters->Add(L"P" + std::to_wstring(p))->SetValue(lines[next]);

    // The bill item's texts: set through the item's own attributes.
    if (layer && layer->GetItem(0) && layer->GetItem(0)->GetBillItem(0)) {
        tessel::access::CXmlDocument document;
        tessel::access::CXmlElement element = document.CreateRoot(L"ItemLayer");
        layer->WriteToElement(element);
        for (tessel::access::CXmlElement node : element.GetChildElements())
            for (tessel::access::CXmlElement item : node.GetChildElements(L"BillItem")) {
                item.SetAttribute(L"Quantity", line(0));
                item.SetAttribute(L"UnitPrice", line(1));
                item.SetAttribute(L"LabourPrice", line(2));
                item.SetAttribute(L"MachinePrice", line(3));
            }
        layer->ReadFromElement(element);
    }

    qxservices::CalculationReport report;
    std::wstring error;
    const bool computes = qxservices::CalculateProject(project, report, error);
    const std::vector<std::wstring> before = root ? Amounts(root) : std::vector<std::wstring>();
    const bool written = qxservices::RecalculateProject(project, error);
    if (computes != written)
        qxfuzz::Finding("computing with and without writing disagree", tessel::text::ToUtf8(error));
    if (root) {
        const std::vector<std::wstring> after = Amounts(root);
        if (!written && after != before)
            qxfuzz::Finding("a failed calculation changed an amount", tessel::text::ToUtf8(error));
        if (written) {
            for (const std::wstring& amount : after) {
                tessel::number::Decimal value;
                if (!amount.empty() && (!tessel::number::Decimal::Parse(std::wstring_view(amount), value)
                                        || amount.find_first_of(L"eE") != std::wstring::npos))
                    qxfuzz::Finding("an amount that is no plain decimal", tessel::text::ToUtf8(amount));
                if (!amount.empty() && value != value.Rounded(2))
                    qxfuzz::Finding("an amount of more than two decimals", tessel::text::ToUtf8(amount));
            }
            if (!qxservices::RecalculateProject(project, error) || Amounts(root) != after)
                qxfuzz::Finding("computing again changed the amounts", tessel::text::ToUtf8(error));
        }
    }
    project->Release();
    return 0;
}
