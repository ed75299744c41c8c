// Gathers the report of qxhost inspect through the model's interfaces.

#include "ProjectView.h"

#include "qxservices/Formula.h"
#include "qxservices/ProjectCalcService.h"

#include "vemo/ProjectAuthoring.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"

#include "tessel/Utf8.h"

#include <algorithm>
#include <memory>
#include <cstdio>

namespace qxhost::inspect {

namespace {

using namespace VemoProjectLib;

// Adds key: text unless the text is empty.
void SetText(Value& object, const char* key, const std::wstring& text)
{
    if (!text.empty())
        object.Set(key, Value::Text(text));
}

void SetNumber(Value& object, const char* key, double value, double skip)
{
    if (value != skip)
        object.Set(key, Value::Number(value));
}

void SetFlag(Value& object, const char* key, bool on)
{
    if (on)
        object.Set(key, Value::Bool(true));
}

Value Typed(int value, const std::wstring& text)
{
    Value typed = Value::Object();
    typed.Set("value", Value::Number(value));
    typed.Set("text", Value::Text(text));
    return typed;
}

std::string Color(std::uint32_t rgb)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%06X", rgb & 0xFFFFFFu);
    return buffer;
}

Value Resource(IBillNode* node)
{
    Value entry = Value::Object();
    std::string kind = "resource";
    if (dynamic_cast<IWastMatNode*>(node))
        kind = "wasteMaterial";
    else if (dynamic_cast<IWastRcjNode*>(node))
        kind = "wasteResource";
    entry.Set("kind", Value::Text(kind));
    entry.Set("code", Value::Text(node->GetCode()));
    entry.Set("name", Value::Text(node->GetName()));
    if (auto* resource = dynamic_cast<IResourceNode*>(node)) {
        SetText(entry, "unit", resource->GetUnit());
        SetNumber(entry, "quantity", resource->GetQuantity(), 0.0);
        SetNumber(entry, "price", resource->GetPrice(), 0.0);
    }
    return entry;
}

Value Resources(IResourceCollection* collection)
{
    if (!collection || collection->GetCount() <= 0)
        return Value::Array();
    return Value::Lazy(static_cast<std::size_t>(collection->GetCount()), [collection](std::size_t i, Value& entry) {
        IBillNode* node = collection->GetAt(static_cast<int>(i));
        if (node)
            entry = Resource(node);
        return node != nullptr;
    });
}

void SetImportFlags(Value& object, const IBillNode* node)
{
    SetFlag(object, "bidImport", node->GetBidImportFlag());
    SetFlag(object, "tenderImport", node->GetTenderImportFlag());
}

// The number a text of the file stands for, exactly, beside the model's double of it;
// the double alone when the text is no decimal.
Value Amount(const std::wstring& text, double number)
{
    tessel::number::Decimal exact;
    if (qxservices::formula::ReadNumber(text, exact))
        return Value::Exact(exact, number);
    return Value::Number(number);
}

Value BillItem(IBillItem* item, int unitDecimals)
{
    Value entry = Value::Object();
    entry.Set("code", Value::Text(item->GetCode()));
    entry.Set("name", Value::Text(item->GetName()));
    SetText(entry, "unit", item->GetUnit());
    SetNumber(entry, "quantity", item->GetQuantity(), 0.0);
    SetText(entry, "typeText", item->GetTypeText());
    SetText(entry, "reference", item->GetReference());
    // Absent unit price: the item is not priced (a unit price of 0 is a price).
    if (item->IsPriced())
        entry.Set("unitPrice", Value::Number(item->GetPrice(BillPrice::Unit)));
    SetNumber(entry, "labourPrice", item->GetPrice(BillPrice::Labour), 0.0);
    SetNumber(entry, "materialPrice", item->GetPrice(BillPrice::Material), 0.0);
    SetNumber(entry, "machineryPrice", item->GetPrice(BillPrice::Machinery), 0.0);
    SetNumber(entry, "ownerPrice", item->GetPrice(BillPrice::OwnerSupplied), 0.0);
    SetNumber(entry, "ownerEquipmentPrice", item->GetPrice(BillPrice::OwnerEquipment), 0.0);
    if (item->IsPriced()) {
        // The 合价 exactly as the calculation counts it, or why it cannot count the item.
        qxservices::BillItemAmounts amounts;
        std::wstring reason;
        if (qxservices::ReadBillItem(*item, unitDecimals, amounts, reason)) {
            entry.Set("roundedUnitPrice", Value::Exact(amounts.unitPrice));
            entry.Set("amount", Value::Exact(amounts.amount));
        } else {
            entry.Set("problem", Value::Text(reason));
        }
    }
    if (item->GetColorSign() != 0xFFFFFF)
        entry.Set("color", Value::Text(Color(item->GetColorSign())));
    SetImportFlags(entry, item);
    Value records = Value::Array();
    for (int i = 0; i < item->GetChildCount(); ++i)
        if (auto* record = dynamic_cast<IBillContRecord*>(item->GetChildNode(i))) {
            Value r = Value::Object();
            r.Set("code", Value::Text(record->GetCode()));
            r.Set("name", Value::Text(record->GetName()));
            SetNumber(r, "quantity", record->GetQuantity(), 0.0);
            records.Add(std::move(r));
        }
    if (!records.items.empty())
        entry.Set("contRecords", std::move(records));
    Value subs = Value::Array();
    for (int i = 0; i < item->GetSubEntryCount(); ++i) {
        ISubEntry* sub = item->GetSubEntry(i);
        Value s = Value::Object();
        s.Set("code", Value::Text(sub->GetCode()));
        s.Set("name", Value::Text(sub->GetName()));
        SetText(s, "isAutoStat", sub->GetProperty(L"isAutoStat"));
        subs.Add(std::move(s));
    }
    if (!subs.items.empty())
        entry.Set("subEntries", std::move(subs));
    Value resources = Resources(item->GetResources());
    if (resources.ItemCount() > 0)
        entry.Set("resources", std::move(resources));
    return entry;
}

Value LayerNode(IItemLayerNode* node, int unitDecimals)
{
    Value entry = Value::Object();
    SetText(entry, "serial", node->GetSerialNumber());
    entry.Set("code", Value::Text(node->GetCode()));
    entry.Set("name", Value::Text(node->GetName()));
    SetText(entry, "unit", node->GetUnit());
    SetNumber(entry, "value", node->GetValue(), 0.0);
    SetNumber(entry, "flag", node->GetFlag(), 0.0);
    Value fields = Value::Object();
    for (int field = 1; field <= 4; ++field)
        SetNumber(fields, ("F" + std::to_string(field)).c_str(), node->GetNumField(field), field == 1 ? 0.0 : 1.0);
    if (!fields.members.empty())
        entry.Set("fields", std::move(fields));
    if (node->HasTypeText())
        entry.Set("typeText", Value::Text(node->GetTypeText()));
    SetFlag(entry, "recycle", node->IsRecycle());
    if (node->GetColorSign() != 0xFFFFFF)
        entry.Set("color", Value::Text(Color(node->GetColorSign())));
    SetImportFlags(entry, node);
    if (node->GetBillItemCount() > 0)
        entry.Set("billItems", Value::Lazy(static_cast<std::size_t>(node->GetBillItemCount()), [node, unitDecimals](std::size_t i, Value& item) {
                      item = BillItem(node->GetBillItem(static_cast<int>(i)), unitDecimals);
                      return true;
                  }));
    Value resources = Resources(node->GetResources());
    if (resources.ItemCount() > 0)
        entry.Set("resources", std::move(resources));
    if (node->GetSubNodeCount() > 0)
        entry.Set("nodes", Value::Lazy(static_cast<std::size_t>(node->GetSubNodeCount()), [node, unitDecimals](std::size_t i, Value& sub) {
                      sub = LayerNode(node->GetSubNode(static_cast<int>(i)), unitDecimals);
                      return true;
                  }));
    return entry;
}

Value Row(ICostTableRecord* row);

// The rows below a record, made while they are printed.
Value LazyRows(ICostTableRecord* parent)
{
    return Value::Lazy(static_cast<std::size_t>(parent->GetChildCount()), [parent](std::size_t i, Value& row) {
        ICostTableRecord* child = parent->GetChild(static_cast<int>(i));
        if (child)
            row = Row(child);
        return child != nullptr;
    });
}

Value Row(ICostTableRecord* row)
{
    Value entry = Value::Object();
    SetText(entry, "serial", row->GetSerialNumber());
    entry.Set("code", Value::Text(row->GetCode()));
    entry.Set("name", Value::Text(row->GetName()));
    SetNumber(entry, "type", row->GetRecordType(), 0.0);
    SetNumber(entry, "kind", row->GetRecordKind(), 0.0);
    SetNumber(entry, "number", row->GetNumber(), 0.0);
    SetText(entry, "formula", row->GetFormula());
    SetText(entry, "second", row->GetSecondValue());
    SetText(entry, "third", row->GetThirdValue());
    SetText(entry, "value", row->GetValue());
    if (row->GetAmount() != 0.0)
        entry.Set("amount", Amount(row->GetAmountText(), row->GetAmount()));
    SetNumber(entry, "flag", row->GetFlag(), 0.0);
    SetFlag(entry, "totalStop", row->IsTotalStop());
    SetImportFlags(entry, row);
    // A conversion from a bill writes two forms with the rate as the formula and the base
    // as the second value: an attendance row (formula "1.5", second "QT2.2": 1.5 % of
    // QT2.2) and an amount carried over (formula "100", second "800000"). Two numbers in
    // any other form stay as they are: which one is the rate cannot be told.
    if (row->GetBidImportFlag() || row->GetTenderImportFlag()) {
        tessel::number::Decimal rate, base;
        static const tessel::number::Decimal hundred = tessel::number::Decimal::FromInteger(100);
        const std::wstring second = qxservices::formula::Trim(row->GetSecondValue());
        if (!second.empty() && qxservices::formula::ReadNumber(row->GetFormula(), rate)
            && (!qxservices::formula::ReadNumber(second, base) || rate == hundred))
            entry.Set("baseInSecond", Value::Bool(true));
    }
    bool hasRows = false;
    for (int i = 0; !hasRows && i < row->GetChildCount(); ++i)
        hasRows = row->GetChild(i) != nullptr;
    if (hasRows)
        entry.Set("rows", LazyRows(row));
    return entry;
}

Value Rows(ICostTableRecord* root)
{
    return root ? LazyRows(root) : Value::Array();
}

Value Info(IBillProject& project, IBillProjectInfo* info)
{
    Value section = Value::Object();
    // One pass over the items, made while they are printed.
    auto list = std::make_shared<vemo::InfoItemList>(&project);
    section.Set("items", Value::Lazy(list->Count(), [list](std::size_t i, Value& item) {
                    vemo::InfoItemText text;
                    if (!list->At(i, text))
                        return false;
                    if ((text.key == ProjectInfoEnumToText(kInfoProjectPassword) || text.key == ProjectInfoEnumToText(kInfoReadOnlyPassword))
                        && !text.value.empty())
                        text.value = L"(已设置)";
                    item = Value::Object();
                    item.Set("key", Value::Text(text.key));
                    item.Set("value", Value::Text(text.value));
                    SetText(item, "group", text.group);
                    return true;
                }));
    section.Set("projectType", Typed(info->GetProjectType(), bpProjectTypeToText(info->GetProjectType())));
    section.Set("style", Typed(info->GetBillProjectStyle(), bpBillPrjStyleEnumToText(info->GetBillProjectStyle())));
    section.Set("profession", Typed(info->GetProfession(), bpBillSpeTypeEnumToText(info->GetProfession())));
    section.Set("voltage", Typed(info->GetVoltageLevel(), bpProjectVoltageEnumToText(info->GetVoltageLevel())));
    section.Set("quality", Typed(info->GetProjectQuality(), bpProjectQualityToText(info->GetProjectQuality())));
    section.Set("reformQuality",
                Typed(info->GetReformQuality(), bpProjectReformQualityToText(info->GetReformQuality())));
    Value calc = Value::Array();
    for (ICalcComponent* component : info->GetCalcComponents()) {
        Value c = Value::Object();
        c.Set("name", Value::Text(component->GetName()));
        Value settings = Value::Array();
        for (const std::wstring& key : component->GetKeys()) {
            Value s = Value::Object();
            s.Set("key", Value::Text(key));
            s.Set("value", Value::Text(component->GetValue(key)));
            settings.Add(std::move(s));
        }
        c.Set("settings", std::move(settings));
        calc.Add(std::move(c));
    }
    section.Set("calcSettings", std::move(calc));
    if (ILoanInterestTable* loan = info->GetLoanInterestTable())
        section.Set("loanInterest", Rows(loan->GetFormulaData()->GetRootRecord()));
    return section;
}

} // namespace

Value Collect(IBillProject& project, const std::wstring& path)
{
    Value report = Value::Object();
    report.Set("file", Value::Text(path));
    // The loader has refused every version it cannot read.
    report.Set("formatVersion", Value::Number(vemo::FormatVersionOf(&project)));
    report.Set("itemType", Value::Text(vemo::RootAttribute(&project, L"ItemTpye")));
    IBillCommonPart* common = project.GetCommonPart();
    report.Set("info", Info(project, common->GetProjectInfo()));
    report.Set("restricted", Value::Bool(project.IsRestricted()));
    const int unitDecimals = qxservices::UnitPriceDecimals(project);
    report.Set("unitPriceDecimals", Value::Number(unitDecimals));

    IParameterTable* table = common->GetParameterTable();
    report.Set("parameters", Value::Lazy(static_cast<std::size_t>(std::max(table->GetCount(), 0)), [table](std::size_t i, Value& p) {
                   IParameter* parameter = table->GetAt(static_cast<int>(i));
                   if (!parameter)
                       return false;
                   p = Value::Object();
                   p.Set("code", Value::Text(parameter->GetCode()));
                   p.Set("name", Value::Text(parameter->GetName()));
                   p.Set("value", Value::Text(parameter->GetValue()));
                   SetText(p, "unit", parameter->GetUnit());
                   return true;
               }));
    IParameterResources* parameterResources = project.GetParameterResources();
    report.Set("parameterResources",
               Value::Lazy(static_cast<std::size_t>(std::max(parameterResources->GetCount(), 0)),
                           [parameterResources](std::size_t i, Value& entry) {
                               IBillNode* node = parameterResources->GetAt(static_cast<int>(i));
                               if (node)
                                   entry = Resource(node);
                               return node != nullptr;
                           }));

    ITableContainer* tables = project.GetTableContainer();
    Value layers = Value::Array();
    for (unsigned kind : tables->GetItemLayerKinds()) {
        IItemLayerManager* layer = tables->GetItemLayer(kind);
        Value l = Value::Object();
        l.Set("kind", Value::Number(kind));
        l.Set("category", Value::Text(bpBillItemTypeEnumToText(kind)));
        l.Set("name", Value::Text(layer->GetName()));
        l.Set("nodes", Value::Lazy(static_cast<std::size_t>(layer->GetItemCount()), [layer, unitDecimals](std::size_t i, Value& node) {
                  node = LayerNode(layer->GetItem(static_cast<int>(i)), unitDecimals);
                  return true;
              }));
        layers.Add(std::move(l));
    }
    report.Set("layers", std::move(layers));
    Value costTables = Value::Array();
    for (unsigned kind : tables->GetCostTableKinds()) {
        ICostTable* table = tables->GetCostTable(kind);
        Value t = Value::Object();
        t.Set("kind", Value::Number(kind));
        t.Set("category", Value::Text(bpBillItemCostTypeEnumToText(kind)));
        t.Set("name", Value::Text(table->GetName()));
        t.Set("rows", Rows(table->GetRootRecord()));
        costTables.Add(std::move(t));
    }
    report.Set("costTables", std::move(costTables));
    Value feeRates = Value::Array();
    for (ICostTable* table : {tables->GetSurveyFeeTable(), tables->GetDesignFeeTable(), tables->GetSupervisionFeeTable()})
        if (table) {
            Value t = Value::Object();
            t.Set("name", Value::Text(table->GetName()));
            t.Set("rows", Rows(table->GetRootRecord()));
            feeRates.Add(std::move(t));
        }
    report.Set("feeRateTables", std::move(feeRates));

    Value feeTables = Value::Array();
    IReckonTableCollection* collection = project.GetFeeTableContainer()->GetFeeTables();
    for (int i = 0; i < collection->GetChildCount(); ++i)
        if (auto* fee = dynamic_cast<IReckonTable*>(collection->GetChild(i))) {
            Value t = Value::Object();
            t.Set("name", Value::Text(fee->GetTableName()));
            t.Set("professionNumber", Value::Number(fee->GetProfessionNumber()));
            t.Set("feeType", Value::Text(fee->GetFeeType()));
            t.Set("rows", Rows(fee->GetRootRecord()));
            feeTables.Add(std::move(t));
        }
    report.Set("feeTables", std::move(feeTables));
    Value feeSets = Value::Object();
    IFeeSetLibrary* library = project.GetFeeSetLibrary();
    feeSets.Set("current", Value::Text(library->GetCurrentFeeSetName()));
    Value sets = Value::Array();
    for (int i = 0; i < library->GetFeeSetCount(); ++i) {
        Value s = Value::Object();
        s.Set("name", Value::Text(library->GetFeeSet(i)->GetName()));
        s.Set("tables", Value::Number(library->GetFeeSet(i)->GetTableCount()));
        sets.Add(std::move(s));
    }
    feeSets.Set("sets", std::move(sets));
    report.Set("feeSets", std::move(feeSets));
    report.Set("editState", Value::Number(project.GetEditState()->GetState()));
    IFreeReportList* freeReports = project.GetFreeReports();
    report.Set("freeReports", Value::Lazy(static_cast<std::size_t>(std::max(freeReports->GetCount(), 0)),
                                          [freeReports](std::size_t i, Value& r) {
                                              IFreeReport* free = freeReports->GetAt(static_cast<int>(i));
                                              if (!free)
                                                  return false;
                                              r = Value::Object();
                                              r.Set("name", Value::Text(free->GetName()));
                                              r.Set("kind", Value::Number(free->GetKind()));
                                              return true;
                                          }));
    IDataEntries* data = project.GetDataEntries();
    report.Set("dataEntries", Value::Lazy(static_cast<std::size_t>(std::max(data->GetCount(), 0)), [data](std::size_t i, Value& e) {
                   IDataEntry* entry = data->GetAt(static_cast<int>(i));
                   if (!entry)
                       return false;
                   e = Value::Object();
                   e.Set("name", Value::Text(entry->GetName()));
                   return true;
               }));
    return report;
}

} // namespace qxhost::inspect
