// The conversion of an imported bill of quantities into a tender control price or a bid
// quotation, and the matching of its cost rows.

#include "create/CTBUpdateDZBSProject.h"

#include "common/HostFolders.h"
#include "common/ModuleSupport.h"
#include "create/AddBidderItems.h"
#include "create/CCreateBillProject.h"
#include "create/CreationSupport.h"
#include "create/UpdateCoefficients.h"
#include "rcp/application/ProjectLogRecord.h"
#include "templates/SubstitutePlaceholders.h"
#include "tessel/DataConvert.h"
#include "tessel/Exception.h"
#include "tessel/FileToolkit.h"
#include "tessel/Log.h"
#include "tessel/Xml.h"
#include "vemo/common/FileDataReadStream.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"
#include "vemo/toolkit/PluginToolkit.h"
#include "vemo/toolkit/ReportToolkit.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <functional>
#include <utility>
#include <vector>

using namespace VemoProjectLib;
using tessel::commkit::CBLog;
using tessel::commkit::CFileToolkit;

namespace {

const std::wstring NoObject = L"创建清单工程对象实例失败";
const std::wstring ImportOpenFailed = L"打开清单工程失败。";
const std::wstring OpenException = L"打开清单工程过程中发生异常";
const std::wstring TargetOpenFailed = L"打开清单工程过程中发生失败。";

// The item-division layers whose nodes are marked, in this order.
constexpr unsigned ItemDivisionOrder[] = {
    kLayerBuilding, kLayerInstall, kLayerLine, kLayerDemolish, kLayerMeasureBuilding, kLayerMeasureInstall,
    kLayerMeasureLine, kLayerMeasureDemolish, kLayerDaywork, kLayerDebrisBuilding, kLayerDebrisInstall, kLayerDebris};
// Every single kind bit up to 0x400 (kCostProject): the item-division layer and the cost
// table of each such kind get the conversion flags; a kind the project has no layer or
// no table of is skipped.
constexpr auto ConversionFlagKinds = [] {
    std::array<unsigned, 11> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        kinds[i] = 1u << i;
    return kinds;
}();
static_assert(ConversionFlagKinds.front() == kLayerLine && ConversionFlagKinds.back() == kCostProject);
// The cost tables whose rows are matched: the measure tables and the other items.
constexpr unsigned MatchedCostKinds[] = {kCostMeasureBuilding, kCostMeasureInstall, kCostMeasureLine,
                                         kCostMeasureDemolish, kCostOtherTender, kCostOtherBid};

// Copies one component into another through a copy stream.
bool CopyComponent(const IXmdxComponent* source, IXmdxComponent* destination)
{
    if (!source || !destination)
        return false;
    IXmdxDataStream* stream = BILLAPI_NewXmdxDataStream(1);
    if (!stream)
        return false;
    bool done = stream->AttachData(source);
    if (done) {
        destination->Clear();
        done = stream->ReadObject(destination);
    }
    stream->Destroy();
    return done;
}

// The entries of a list, read in one pass before they are changed. The model counts and
// finds the children of a layer or a node by their name, scanning the children, and
// resumes a scan only while nothing else is looked up or changed: a count and a lookup
// in every round of a walk that changes the entries would take the square of the
// list's length.
template <class Get>
auto Listed(int count, Get get) -> std::vector<decltype(get(0))>
{
    std::vector<decltype(get(0))> entries;
    entries.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (int i = 0; i < count; ++i)
        entries.push_back(get(i));
    return entries;
}

} // namespace

CTBUpdateDZBSProject::CTBUpdateDZBSProject(tessel::share_ptr<rcp::wizard::DialogSettings> settings, bool bid)
    : m_settings(std::move(settings)), m_bid(bid)
{
    const std::wstring stage = m_settings ? m_settings->get(L"新建工程阶段") : std::wstring();
    m_tenderImport = stage == L"工程量清单导招标";
    m_bidImport = stage == L"工程量清单导投标";
}

CTBUpdateDZBSProject::~CTBUpdateDZBSProject() = default;

bool CTBUpdateDZBSProject::Convert(const std::wstring& importedCopy, const std::wstring& target, std::wstring& error)
{
    // Both projects are closed when the conversion ends, however it ends; on success
    // CloseBoth has saved the imported one first.
    struct CloseAtEnd {
        CTBUpdateDZBSProject& converter;
        ~CloseAtEnd()
        {
            converter.m_imported.reset();
            converter.m_target.reset();
        }
    } closeAtEnd{*this};
    m_importFolder = CFileToolkit::FormatDirectory(CFileToolkit::GetFileDirectory(importedCopy));
    if (!CFileToolkit::FileExist(importedCopy)) {
        error = L"工程量清单工程文件不存在！";
        return false;
    }
    if (!CFileToolkit::FileExist(target)) {
        error = L"清单工程模板不存在！";
        return false;
    }
    if (!OpenImported(importedCopy, error) || !OpenTarget(target, error))
        return false;

    try {
        struct Step {
            std::function<bool()> run;
            const wchar_t* failure;
        };
        const Step before[] = {
            {[this] { return CopyParameterDefaults(); }, L"设置工程的工程参数默认资源错误！"},
            {[this] { return CopyFeeSettings(); }, L"设置工程的取费设置错误！"},
            {[this] { MatchImportedCostRecords(); return true; }, L""},
            {[this] { return MarkItemDivision(); }, L"设置工程项目划分错误！"},
            {[this] { return CopyCostTemplate(); }, L"设置工程的工程费用默认模板错误！"},
            {[this] { ApplyPropertyCoefficients(); return true; }, L""},
            {[this] { return CopyCalcSettings(); }, L"设置工程的计算设置错误！"},
            {[this] { return TrimFreeReports(); }, L"设置工程的工程量清单自由报表错误！"},
            {[this] { return MarkConversionFlags(); }, L"设置工程量清单转投标报价标识错误！"},
        };
        for (const Step& step : before) {
            if (!step.run()) {
                error = step.failure;
                return false;
            }
        }
        Finish();
        // The matching gave rows new formulas and rates, and the working copy's tables
        // came with the template's amounts: the project is computed before it is saved.
        m_calculated = common::Recalculate(m_imported.get(), importedCopy);
    } catch (const tessel::Exception& exception) {
        // Nothing is saved: the half-converted copy is deleted by the caller.
        error = exception.GetMessage();
        return false;
    } catch (...) {
        error = L"转换工程量清单过程中发生异常，转换失败。";
        return false;
    }
    if (!CloseBoth()) {
        error = L"保存转换后的清单工程失败：" + importedCopy;
        return false;
    }
    WriteUsageLog(false);
    return true;
}

void CTBUpdateDZBSProject::WriteUsageLog(bool performance)
{
    rcp::application::ProjectLogRecord record(L"清单项目");
    record.EnablePerformanceInfo(performance);
    record.AddProperty(L"清单项目数量", std::to_wstring(m_billItemCount));
}

void CTBUpdateDZBSProject::HandImported(common::ProjectHandle project)
{
    m_imported = std::move(project);
    m_importedHandedOn = m_imported != nullptr;
}

bool CTBUpdateDZBSProject::OpenImported(const std::wstring& path, std::wstring& error)
{
    // A project handed on is open but not yet checked and prepared.
    if (m_imported && !m_importedHandedOn)
        return true;
    try {
        if (!m_imported)
            m_imported = common::NewProject();
        if (!m_imported) {
            error = NoObject;
            return false;
        }
        const bool handedOn = std::exchange(m_importedHandedOn, false);
        if (!(handedOn || m_imported->LoadProject(path, L"", 1)) || m_imported->IsRestricted()) {
            CBLog::WriteLog(0, path + L"：" + m_imported->GetLastError());
            error = ImportOpenFailed;
            m_imported.reset();
            return false;
        }
        m_importedCommon = m_imported->GetCommonPart();
        for (unsigned kind : GetbpBillItemTypeEnumDefines()) {
            IItemLayerManager* layer = m_imported->GetTableContainer()->GetItemLayer(kind);
            if (!layer)
                continue;
            std::vector<IBillNode*> nodes;
            layer->Enumerate(nodes);
            for (IBillNode* node : nodes)
                if (auto* sign = dynamic_cast<IBillColorSign*>(node))
                    sign->SetColorSign(0xFFFFFF);
        }
    } catch (...) {
        error = OpenException;
        m_imported.reset();
        return false;
    }
    return true;
}

bool CTBUpdateDZBSProject::OpenTarget(const std::wstring& path, std::wstring& error)
{
    if (m_target)
        return true;
    const auto fail = [&](const std::wstring& reason) {
        error = reason;
        m_imported.reset();
        m_target.reset();
        return false;
    };
    try {
        m_target = common::NewProject();
        if (!m_target)
            return fail(NoObject);
        if (!m_target->LoadProject(path, L"", 1)) {
            CBLog::WriteLog(0, path + L"：" + m_target->GetLastError());
            return fail(TargetOpenFailed);
        }
    } catch (...) {
        return fail(OpenException);
    }
    return true;
}

bool CTBUpdateDZBSProject::CopyParameterDefaults()
{
    try {
        return CopyComponent(m_target->GetParameterResources(), m_imported->GetParameterResources()) &&
               CopyComponent(m_target->GetCommonPart(), m_imported->GetCommonPart());
    } catch (...) {
        return false;
    }
}

bool CTBUpdateDZBSProject::CopyFeeSettings()
{
    try {
        return CopyComponent(m_target->GetFeeTableContainer(), m_imported->GetFeeTableContainer());
    } catch (...) {
        return false;
    }
}

bool CTBUpdateDZBSProject::CopyCostTemplate()
{
    try {
        ICostTable* source = m_target->GetTableContainer()->GetCostTable(kCostProject);
        ICostTable* destination = m_imported->GetTableContainer()->GetCostTable(kCostProject);
        if (source && !destination)
            destination = m_imported->GetTableContainer()->AddCostTable(kCostProject);
        return CopyComponent(source, destination);
    } catch (...) {
        return false;
    }
}

bool CTBUpdateDZBSProject::CopyCalcSettings()
{
    try {
        if (m_imported->GetCommonPart()->GetProjectInfo()->GetProfession() != kProfessionLine)
            return true;
        std::vector<ICalcComponent*> sources = m_target->GetCommonPart()->GetProjectInfo()->GetCalcComponents();
        std::vector<ICalcComponent*> destinations = m_imported->GetCommonPart()->GetProjectInfo()->GetCalcComponents();
        if (sources.size() != destinations.size())
            return false;
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (!CopyComponent(sources[i], destinations[i]))
                return false;
        return true;
    } catch (...) {
        return false;
    }
}

bool CTBUpdateDZBSProject::MarkItemDivision()
{
    try {
        for (unsigned kind : ItemDivisionOrder) {
            IItemLayerManager* layer = m_imported->GetTableContainer()->GetItemLayer(kind);
            if (!layer)
                continue;
            for (IItemLayerNode* node : Listed(layer->GetItemCount(), [&](int i) { return layer->GetItem(i); }))
                MarkItemNode(kind, node);
        }
        if (m_bid)
            AddBidderItems(m_imported.get());
        return true;
    } catch (...) {
        return false;
    }
}

void CTBUpdateDZBSProject::MarkItemNode(unsigned kind, IItemLayerNode* node)
{
    if (!node)
        return;
    node->SetBidImportFlag(m_bidImport);
    node->SetTenderImportFlag(m_tenderImport);
    const int analysisType = BILLAPI_GetAnaysisItemType(node->IsRecycle(), kind);
    const std::wstring typeText = m_imported->GetFeeTableContainer()->GetFeeTables()->GetAnalysisTypeName(analysisType);
    if (node->HasTypeText())
        node->SetTypeText(typeText);
    ResetResources(analysisType, node->GetResources(), typeText);

    const std::vector<IBillItem*> items = Listed(node->GetBillItemCount(), [&](int i) { return node->GetBillItem(i); });
    for (IBillItem* item : items) {
        if (!item)
            continue;
        item->SetBidImportFlag(m_bidImport);
        item->SetTenderImportFlag(m_tenderImport);
        for (int c = 0; c < item->GetChildCount(); ++c)
            if (auto* record = dynamic_cast<IBillContRecord*>(item->GetChildNode(c))) {
                record->SetBidImportFlag(m_bidImport);
                record->SetTenderImportFlag(m_tenderImport);
            }
        for (int s = 0; s < item->GetSubEntryCount(); ++s)
            if (ISubEntry* entry = item->GetSubEntry(s)) {
                entry->SetBidImportFlag(m_bidImport);
                entry->SetTenderImportFlag(m_tenderImport);
                entry->SetProperty(L"isAutoStat", L"");
            }
        item->SetReference(nullptr);
        item->SetTypeText(typeText);
        ResetResources(analysisType, item->GetResources(), typeText);
    }
    m_billItemCount += static_cast<int>(items.size());
    for (IItemLayerNode* child : Listed(node->GetSubNodeCount(), [&](int i) { return node->GetSubNode(i); }))
        MarkItemNode(kind, child);
}

void CTBUpdateDZBSProject::ResetResources(int analysisType, IResourceCollection* resources, const std::wstring&)
{
    if (!resources)
        return;
    if (analysisType != kAnalysisRecovery) {
        resources->RemoveAll();
        return;
    }
    for (int i = 0; i < resources->GetCount(); ++i) {
        IBillNode* entry = resources->GetAt(i);
        if (auto* material = dynamic_cast<IWastMatNode*>(entry))
            material->Reset();
        else if (auto* resource = dynamic_cast<IWastRcjNode*>(entry))
            resource->Reset();
    }
}

bool CTBUpdateDZBSProject::TrimFreeReports()
{
    try {
        IFreeReportList* reports = m_imported->GetFreeReports();
        for (int i = reports->GetCount() - 1; i >= 0; --i) {
            IFreeReport* report = reports->GetAt(i);
            if (report && report->GetKind() != kReportGeneral)
                reports->RemoveAt(i);
        }
        m_imported->GetDataEntries()->Remove(L"XMLDATA_组件库数据");
        return true;
    } catch (...) {
        return false;
    }
}

bool CTBUpdateDZBSProject::MarkConversionFlags()
{
    try {
        const std::function<void(IBillNode*)> mark = [&](IBillNode* node) {
            if (!node)
                return;
            node->SetBidImportFlag(m_bidImport);
            node->SetTenderImportFlag(m_tenderImport);
            for (int i = 0; i < node->GetChildCount(); ++i)
                mark(node->GetChildNode(i));
        };
        for (unsigned kind : ConversionFlagKinds) {
            ITableContainer* tables = m_imported->GetTableContainer();
            if (IItemLayerManager* layer = tables->GetItemLayer(kind))
                for (IItemLayerNode* node : Listed(layer->GetItemCount(), [&](int i) { return layer->GetItem(i); }))
                    mark(node);
            if (ICostTable* table = tables->GetCostTable(kind))
                mark(table->GetRootRecord());
        }
        return true;
    } catch (...) {
        return false;
    }
}

void CTBUpdateDZBSProject::ApplyPropertyCoefficients()
{
    std::wstring propertyFile = m_settings->get(L"工程属性文件");
    if (!CFileToolkit::FileExist(propertyFile)) {
        std::wstring name = m_settings->get(L"设置工程属性文件名称");
        if (SubstitutePlaceholders(name, *m_settings, false))
            propertyFile = m_settings->get(L"模板路径") + name;
        else
            propertyFile.clear();
    }
    CCreateBillProject::ApplyCoefficientItems(propertyFile, m_imported.get(), *m_settings);
    Bill_Rcp::Service_Rcp::ConditionMap conditions;
    UpdateCoefficients(m_imported.get(), conditions, *m_settings);
}

// The fee tables were copied from the working copy and their rows matched above. A
// standard fee set is applied only when the project has no current fee set of its own,
// so the copied settings are not replaced; the refresh then only sums rows with children.
void CTBUpdateDZBSProject::Finish()
{
    CReportToolkit::SaveReportFormatFile(m_imported.get());
    m_imported->GetCommonPart()->GetProjectInfo()->SetInfo(ProjectInfoEnumToText(kInfoConvertedFromBill), L"是", L"");
    m_imported->GetEditState()->ResetEditState(0);
    IFeeSetLibrary* library = m_imported->GetFeeSetLibrary();
    if (library && library->GetCurrentFeeSetName().empty() &&
        m_imported->GetFeeTableContainer()->GetFeeTables()->GetChildCount() == 0)
        if (IFeeSet* set = library->FindFeeSet(L"标准_费用表费用集合.xmdx"))
            library->ApplyFeeSet(set);
    m_imported->GetFeeTableContainer()->GetFeeTables()->RefreshFeeTables(1, 0);
}

bool CTBUpdateDZBSProject::CloseBoth()
{
    bool saved = false;
    if (m_imported) {
        try {
            m_imported->FinishEdit();
            saved = m_imported->SaveAs(L"");
            if (!saved)
                CBLog::WriteLog(0, m_imported->GetFilePath() + L"：" + m_imported->GetLastError());
        } catch (...) {
            saved = false;
        }
    }
    m_imported.reset();
    m_target.reset();
    return saved;
}

void CTBUpdateDZBSProject::MatchImportedCostRecords()
{
    for (unsigned kind : MatchedCostKinds)
        if (ICostTable* table = m_imported->GetTableContainer()->GetCostTable(kind))
            MatchCostRows(table->GetRootRecord());
}

void CTBUpdateDZBSProject::MatchCostRows(ICostTableRecord* row)
{
    if (!row)
        return;
    LoadOtherTenderRates();

    // Only the children of grouped rows are looked up, so only those rows need the map.
    const bool grouped = row->GetRecordKind() == kRecordOtherTender || row->GetRecordKind() == kRecordOtherBid;
    Bill_Rcp::Service_Rcp::ConditionMap conditions;
    tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> service;
    if (grouped) {
        IBillProjectInfo* info = m_importedCommon->GetProjectInfo();
        conditions[L"项目类型"] = bpBillPrjStyleEnumToText(info->GetBillProjectStyle());
        conditions[L"电压等级"] = bpProjectVoltageEnumToText(info->GetVoltageLevel());
        conditions[L"记录类型"] = L"费用记录";
        const std::pair<const wchar_t*, int> items[] = {
            {L"组价方式", kInfoPricingMethod}, {L"本期容量", kInfoPhaseCapacity},   {L"本期台数", kInfoPhaseUnits},
            {L"本期单台容量", kInfoPhaseUnitCapacity}, {L"计税方式", kInfoTaxMethod}, {L"清单规范", kInfoBillStandard}};
        for (const auto& [key, item] : items)
            conditions[key] = info->GetInfo(ProjectInfoEnumToText(item), L"");
        conditions[L"插件名称"] = m_importedCommon->GetPluginName();
        if (CServiceLocator* locator = common::Locator())
            service = locator->GetTemplateConfigService();
    }
    for (int i = 0; i < row->GetChildCount(); ++i) {
        ICostTableRecord* child = row->GetChild(i);
        if (!child)
            continue;
        const bool underTotal = IsUnderTotal(child);
        if (underTotal) {
            child->SetSecondValue(tessel::commkit::DataConvert::Float2Text(child->GetAmount(), -1, false));
            child->SetFormula(L"100");
        }
        if (grouped && !underTotal) {
            const auto rate = m_rates.find(child->GetCode());
            if (rate != m_rates.end()) {
                child->SetSecondValue(rate->second.first);
                child->SetFormula(tessel::commkit::DataConvert::Float2Text(rate->second.second, -1, false));
            } else {
                child->SetSecondValue(L"");
                child->SetFormula(L"100");
            }
            std::wstring value;
            std::wstring suffix;
            if (service && service->FindFormula(child->GetCode(), L"", conditions, value, suffix)) {
                if (value.empty())
                    value = tessel::commkit::DataConvert::Float2TextEx(child->GetNumber(), -1, false) + L"*" + suffix;
                child->SetFormula(value);
            }
        }
        if (grouped && child->GetSecondValue() == L"0")
            child->SetSecondValue(L"");
        MatchCostRows(child);
    }
}

bool CTBUpdateDZBSProject::IsUnderTotal(ICostTableRecord* row)
{
    for (ICostTableRecord* at = row; at; at = at->GetParent()) {
        if (at->GetRecordType() == -1 || at->IsTotalStop())
            return false;
        if (at->GetCode() == L"ZLJE" || at->GetCode() == L"ZGJ")
            return true;
    }
    return false;
}

void CTBUpdateDZBSProject::LoadOtherTenderRates()
{
    if (m_ratesLoaded)
        return;
    m_ratesLoaded = true;

    IBillProjectInfo* info = m_importedCommon->GetProjectInfo();
    const std::wstring plugin = m_importedCommon->GetPluginName();
    const std::wstring system = CFileToolkit::FormatDirectory(GetSystemFolder());
    static const wchar_t* const Standards[] = {
        L"输电工程\\标准[线路][工程量清单]工程.xmd", L"变电工程\\标准[变电][工程量清单]工程.xmd",
        L"发电工程\\标准[发电][工程量清单]工程.xmd", L"核电工程\\标准[核电][工程量清单]工程.xmd"};
    const int profession = info->GetProfession();
    if (profession < kProfessionLine || profession > kProfessionNuclear)
        return;
    const std::wstring standard = CPluginToolkit::GetPluginPath(
        system + L"Template\\工程模板\\标准工程\\" + Standards[profession], plugin);

    tessel::access::CXmlDocument document;
    if (!document.LoadFile(standard, 0))
        return;
    std::wstring name;
    for (const auto& templateFile : document.GetElementRoot().GetChildElements(L"TemplateFile"))
        for (const auto& item : templateFile.GetChildElements(L"Item"))
            if (item.GetAttribute(L"名称") == L"其他招标项目划分模板")
                name = item.GetAttribute(L"值");
    if (name.empty())
        return;

    // The words are replaced in the name only; a value that would lead out of the
    // system folder is refused.
    const std::wstring standardWord = info->GetInfo(ProjectInfoEnumToText(kInfoBillStandard), L"");
    const std::wstring styleWord = bpBillPrjStyleEnumToText(info->GetBillProjectStyle());
    const std::wstring pricingWord = info->GetInfo(ProjectInfoEnumToText(kInfoPricingMethod), L"");
    for (const std::wstring* word : {&standardWord, &styleWord, &pricingWord})
        if (common::LeavesFolder(*word)) {
            CBLog::WriteLog(0, L"其他招标项目划分模板名称含非法字符：" + *word);
            return;
        }
    common::ReplaceAll(name, L"清单规范", standardWord);
    common::ReplaceAll(name, L"工程类别", styleWord);
    common::ReplaceAll(name, L"项目类别", L"其他招标");
    common::ReplaceAll(name, L"组价方式", pricingWord);
    const std::wstring division = CPluginToolkit::GetPluginPath(system + name, plugin);

    // A missing template is what a missing template file is everywhere: the creation
    // goes on without it and says so.
    if (!CFileToolkit::FileExist(division) && CFileToolkit::GetNotFileKindText(division).empty()) {
        CBLog::WriteLog(0, division + L"文件不存在！");
        m_missing.push_back(division);
        return;
    }
    KoCommonLib::CFileDataReadStream stream;
    KoCommonLib::CXmdxDocumentReader reader;
    const bool opened = stream.Open(division);
    reader.Read(stream);
    const tessel::access::CXmlElement root = reader.GetRoot();
    if (root.IsNull())
        throw tessel::Exception(L"无法解析的文件：" + division + L"（" +
                                (opened ? reader.GetLastError() : stream.GetLastError()) + L"）");
    const std::function<void(const tessel::access::CXmlElement&)> walk = [&](const tessel::access::CXmlElement& e) {
        const std::wstring code = e.GetAttribute(L"代码");
        if (!code.empty())
            m_rates[code] = {e.GetAttribute(L"计算式"), tessel::commkit::Wtof(e.GetAttribute(L"CostRate"))};
        for (const auto& child : e.GetChildElements())
            walk(child);
    };
    walk(root);
}
