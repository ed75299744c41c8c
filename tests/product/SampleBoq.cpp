#include "SampleBoq.h"

#include "../e2e/HostProcess.h"
#include "TestEnv.h"

#include "tessel/HostPath.h"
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

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace sampleboq {

const char* const FileName = "某220kV变电站新建工程（工程量清单）.xmd";

namespace {

using namespace VemoProjectLib;

// A part of the work the item covers (a sub-entry, counted automatically).
struct Work {
    const wchar_t* name;
    const wchar_t* unit;
    double quantity;
};

// The quota entry the item is priced by (a content record).
struct Quota {
    const wchar_t* code;
    const wchar_t* name;
    double quantity;
};

struct Item {
    const wchar_t* code;
    const wchar_t* name;
    const wchar_t* unit;
    double quantity;
    std::initializer_list<Work> works;
    std::initializer_list<Quota> quotas;
};

struct Node {
    const wchar_t* name;
    std::initializer_list<Item> items;
};

// The template's own nodes: the sample adds no node of its own.
IItemLayerNode* Child(IItemLayerNode* parent, const std::wstring& name)
{
    for (int i = 0; i < parent->GetSubNodeCount(); ++i)
        if (parent->GetSubNode(i)->GetName() == name)
            return parent->GetSubNode(i);
    throw std::runtime_error("the bill of quantities has no node " + tessel::text::ToUtf8(name));
}

IItemLayerNode* Top(ITableContainer* tables, unsigned kind, const std::wstring& name)
{
    IItemLayerManager* layer = tables->GetItemLayer(kind);
    for (int i = 0; layer && i < layer->GetItemCount(); ++i)
        if (layer->GetItem(i)->GetName() == name)
            return layer->GetItem(i);
    throw std::runtime_error("the bill of quantities has no node " + tessel::text::ToUtf8(name));
}

void AddItems(IItemLayerNode* node, std::initializer_list<Item> items)
{
    for (const Item& wanted : items) {
        IBillItem* item = node->InsertBillItem(node->GetBillItemCount());
        item->SetCode(wanted.code);
        item->SetName(wanted.name);
        item->SetUnit(wanted.unit);
        item->SetQuantity(wanted.quantity);
        for (const Quota& quota : wanted.quotas) {
            IBillContRecord* record = item->AddContRecord();
            record->SetCode(quota.code);
            record->SetName(quota.name);
            record->SetQuantity(quota.quantity);
        }
        int number = 0;
        for (const Work& work : wanted.works) {
            ISubEntry* entry = item->AddSubEntry();
            entry->SetCode(std::to_wstring(++number));
            entry->SetName(std::wstring(work.name) + L"（" + work.unit + L"）");
            entry->SetQuantity(work.quantity);
            entry->SetProperty(L"isAutoStat", L"1");
        }
    }
}

void AddNodes(ITableContainer* tables, unsigned kind, const std::wstring& top, std::initializer_list<Node> nodes)
{
    IItemLayerNode* parent = Top(tables, kind, top);
    for (const Node& node : nodes)
        AddItems(node.name ? Child(parent, node.name) : parent, node.items);
}

void Building(ITableContainer* tables)
{
    AddNodes(tables, 0x40, L"主要生产工程", {
        {L"主控通信楼", {
            {L"BJ1101A11001", L"挖一般土方", L"m³", 1260, {{L"土方开挖", L"m³", 1260}, {L"场内运输 50m", L"m³", 430}},
             {{L"YT1-12", L"机械挖一般土方 三类土", 12.6}}},
            {L"BJ1101A14001", L"现浇钢筋混凝土独立基础", L"m³", 186.5, {{L"垫层", L"m³", 18.2}, {L"混凝土浇筑、养护", L"m³", 186.5}},
             {{L"YT4-8", L"独立基础 C30", 18.65}, {L"YT4-1", L"混凝土垫层 C15", 1.82}}},
            {L"BJ1101A16001", L"钢筋", L"t", 38.6, {{L"钢筋制作、安装", L"t", 38.6}}, {{L"YT5-3", L"现浇构件钢筋 HRB400", 38.6}}},
        }},
        {L"配电装置室", {
            {L"BJ1102A15001", L"钢结构框架", L"t", 72.4, {{L"钢构件制作、安装", L"t", 72.4}, {L"防腐、防火涂装", L"m²", 1850}},
             {{L"YT6-14", L"钢框架安装", 72.4}}},
        }},
        {L"构支架及设备基础", {
            {L"BJ1103A14001", L"构支架基础", L"m³", 420, {{L"混凝土浇筑、养护", L"m³", 420}}, {{L"YT4-9", L"杯形基础 C30", 42}}},
            {L"BJ1103A15001", L"钢管构架", L"t", 96.4, {{L"构架组立", L"t", 96.4}}, {{L"YT6-21", L"钢管构架安装", 96.4}}},
        }},
        {L"主变基础及防火墙", {
            {L"BJ1104A14001", L"主变压器基础", L"m³", 212, {{L"混凝土浇筑、养护", L"m³", 212}}, {{L"YT4-10", L"设备基础 C30", 21.2}}},
            {L"BJ1104A14002", L"防火墙", L"m³", 68.5, {{L"混凝土浇筑、养护", L"m³", 68.5}}, {{L"YT4-22", L"混凝土墙 C30", 6.85}}},
        }},
    });
    AddNodes(tables, 0x40, L"辅助生产工程", {
        {L"场地平整", {{L"BJ1201A11001", L"场地平整", L"m²", 18600, {{L"厚度 ±30cm 以内挖填找平", L"m²", 18600}},
                        {{L"YT1-1", L"机械平整场地", 186}}}}},
        {L"站区道路", {{L"BJ1202A17001", L"混凝土道路", L"m²", 2350, {{L"路基整形", L"m²", 2350}, {L"混凝土面层 C30 厚 200mm", L"m²", 2350}},
                        {{L"YT8-5", L"混凝土路面 厚 200mm", 23.5}}}}},
        {L"围墙大门", {{L"BJ1203A13001", L"实体围墙", L"m", 520, {{L"砌筑", L"m³", 312}, {L"抹灰", L"m²", 2080}},
                        {{L"YT3-4", L"砖砌围墙", 31.2}}}}},
    });
    AddNodes(tables, 0x40, L"与站址有关的单项工程", {
        {L"地基处理", {{L"BJ1301A12001", L"换填垫层", L"m³", 3200, {{L"挖除", L"m³", 3200}, {L"级配砂石回填、压实", L"m³", 3200}},
                        {{L"YT2-6", L"级配砂石换填", 32}}}}},
        {L"站外道路", {{L"BJ1302A17001", L"站外道路", L"km", 1.2, {{L"路基", L"m²", 7200}, {L"泥结碎石面层", L"m²", 6000}}, {{L"YT8-12", L"泥结碎石路面", 60}}}}},
    });
}

void Installation(ITableContainer* tables)
{
    AddNodes(tables, 0x100, L"主变压器系统", {
        {L"主变压器", {{L"BA1101A11001", L"三相双绕组有载调压变压器 220kV 240MVA", L"台", 2,
                        {{L"本体安装", L"台", 2}, {L"附件安装", L"台", 2}, {L"绝缘油过滤", L"t", 96}},
                        {{L"YD1-8", L"变压器安装 220kV 240MVA 以内", 2}, {L"YD1-30", L"绝缘油过滤", 96}}}}},
        {L"中性点设备", {{L"BA1102A11001", L"中性点隔离开关成套装置", L"套", 2, {{L"安装、调整", L"套", 2}},
                          {{L"YD1-52", L"中性点成套装置安装", 2}}}}},
    });
    AddNodes(tables, 0x100, L"配电装置", {
        {L"屋外配电装置", {{L"BA1201A11001", L"220kV GIS 组合电器", L"间隔", 12,
                            {{L"本体安装", L"间隔", 12}, {L"SF6 气体处理", L"间隔", 12}}, {{L"YD2-41", L"220kV GIS 安装", 12}}}}},
        {L"屋内配电装置", {
            {L"BA1202A11001", L"110kV GIS 组合电器", L"间隔", 14, {{L"本体安装", L"间隔", 14}}, {{L"YD2-38", L"110kV GIS 安装", 14}}},
            {L"BA1202A13001", L"10kV 开关柜", L"台", 36, {{L"安装、调整", L"台", 36}}, {{L"YD2-70", L"开关柜安装 10kV", 36}}},
        }},
    });
    AddNodes(tables, 0x100, L"无功补偿", {
        {L"电容器", {{L"BA1301A11001", L"10kV 框架式并联电容器组 8Mvar", L"组", 4, {{L"安装、调整", L"组", 4}},
                      {{L"YD3-6", L"电容器组安装", 4}}}}},
    });
    AddNodes(tables, 0x100, L"控制及直流系统", {
        {L"计算机监控系统", {{L"BA1401A11001", L"计算机监控系统", L"套", 1,
                              {{L"站控层设备安装", L"套", 1}, {L"间隔层设备安装", L"套", 1}}, {{L"YD4-3", L"计算机监控系统安装", 1}}}}},
        {L"直流系统及不间断电源", {{L"BA1403A11001", L"直流电源系统 220V", L"套", 1, {{L"充电装置、蓄电池安装", L"套", 1}},
                                    {{L"YD4-21", L"蓄电池安装", 2}}}}},
    });
    AddNodes(tables, 0x100, L"电缆及接地", {
        {L"全站电缆", {
            {L"BA1601A11001", L"电力电缆", L"km", 8.6, {{L"电缆敷设", L"km", 8.6}, {L"终端头制作", L"个", 96}},
             {{L"YD6-12", L"电力电缆敷设", 8.6}, {L"YD6-40", L"电缆终端头制作", 96}}},
            {L"BA1601A11002", L"控制电缆", L"km", 42, {{L"电缆敷设", L"km", 42}}, {{L"YD6-18", L"控制电缆敷设", 42}}},
        }},
        {L"全站接地", {{L"BA1602A11001", L"全站接地", L"站", 1, {{L"接地网敷设", L"m", 6800}, {L"接地电阻测试", L"次", 1}},
                        {{L"YD6-61", L"接地母线敷设", 68}}}}},
    });
    AddNodes(tables, 0x100, L"全站调试", {
        {L"分系统调试", {{L"BA1801A11001", L"分系统调试", L"站", 1, {{L"各分系统调试", L"站", 1}},
                          {{L"YS1-5", L"变电站分系统调试 220kV", 1}}}}},
    });
}

ICostTableRecord* Row(ICostTableRecord* parent, const std::wstring& code)
{
    for (int i = 0; i < parent->GetChildCount(); ++i)
        if (parent->GetChild(i)->GetCode() == code)
            return parent->GetChild(i);
    return nullptr;
}

ICostTableRecord* Existing(ICostTableRecord* parent, const std::wstring& code)
{
    if (ICostTableRecord* row = Row(parent, code))
        return row;
    throw std::runtime_error("the other items have no row " + tessel::text::ToUtf8(code));
}

ICostTableRecord* Add(ICostTableRecord* parent, const wchar_t* code, const wchar_t* serial, const wchar_t* name)
{
    ICostTableRecord* row = parent->InsertChild(parent->GetChildCount());
    row->SetCode(code);
    row->SetSerialNumber(serial);
    row->SetName(name);
    return row;
}

// The tenderer's other items: the provisional sum and the prime cost listed below their
// totals, the daywork (groups of the tenderer, kind 16: the template's labour with its
// quantities, a material and a machine of this bill) and the attendance the bidder
// prices (a group of the bidder, kind 32: the template's two items and one of this bill).
// The second values "0" are what the bill's own editor leaves in an unpriced rate.
void OtherItems(ITableContainer* tables)
{
    ICostTable* table = tables->GetCostTable(0x10);
    if (!table)
        throw std::runtime_error("the bill of quantities has no other items table");
    ICostTableRecord* root = table->GetRootRecord();

    ICostTableRecord* provisional = Add(Existing(root, L"QT1"), L"ZLJE", L"1.1", L"暂列金额明细");
    provisional->SetAmount(1300000);
    for (const auto& [code, serial, name, amount] :
         {std::tuple{L"ZL1", L"1.1.1", L"工程量偏差及设计变更", 800000.0}, std::tuple{L"ZL2", L"1.1.2", L"政策性调整及材料价格风险", 500000.0}})
        Add(provisional, code, serial, name)->SetAmount(amount);

    ICostTableRecord* primeCost = Add(Existing(Existing(root, L"QT2"), L"QT2.2"), L"ZGJ", L"2.2.1", L"专业工程暂估价明细");
    primeCost->SetAmount(750000);
    for (const auto& [code, serial, name, amount] :
         {std::tuple{L"ZG1", L"2.2.1.1", L"站区消防系统专业工程", 600000.0}, std::tuple{L"ZG2", L"2.2.1.2", L"站区绿化专业工程", 150000.0}})
        Add(primeCost, code, serial, name)->SetAmount(amount);

    ICostTableRecord* daywork = Existing(root, L"QT3");
    ICostTableRecord* labour = Existing(daywork, L"QT3.1");
    labour->SetRecordKind(16);
    Existing(labour, L"QT3.1.1")->SetNumber(50);
    Existing(labour, L"QT3.1.2")->SetNumber(30);
    ICostTableRecord* material = Existing(daywork, L"QT3.2");
    material->SetRecordKind(16);
    Add(material, L"QT3.2.1", L"3.2.1", L"商品混凝土 C30（暂定 20 m³）")->SetNumber(20);
    ICostTableRecord* machinery = Existing(daywork, L"QT3.3");
    machinery->SetRecordKind(16);
    ICostTableRecord* crane = Add(machinery, L"QT3.3.1", L"3.3.1", L"汽车式起重机 25t（暂定 10 台班）");
    crane->SetNumber(10);
    crane->SetSecondValue(L"0");

    ICostTableRecord* attendance = Existing(root, L"QT4");
    attendance->SetRecordKind(32);
    Existing(attendance, L"QT4.1")->SetSecondValue(L"0");
    Existing(attendance, L"QT4.2")->SetSecondValue(L"0");
    Add(attendance, L"QT4.3", L"4.3", L"发包人发包专业工程配合服务")->SetSecondValue(L"0");
}

const wchar_t* const kCreated = L"2026-3-2";
const wchar_t* const kClient = L"国网某省电力公司";
const wchar_t* const kAuthor = L"某电力设计院有限公司";

void FixFields(tessel::access::CXmlElement element)
{
    if (element.GetElementName() == L"Field") {
        const std::wstring name = element.GetAttribute(L"Name");
        if (name == ProjectInfoEnumToText(22))
            element.SetAttribute(L"Value", kCreated);
        else if (name == L"建设单位")
            element.SetAttribute(L"Value", kClient);
        else if (name == L"编制单位")
            element.SetAttribute(L"Value", kAuthor);
    }
    for (const tessel::access::CXmlElement& child : element.GetChildElements())
        FixFields(child);
}

// The snapshots the creation wrote (report cover, summary) carry the day the generator
// ran and no client: the sample keeps its own date and names there too.
void FixSnapshots(IDataEntries* entries)
{
    for (int i = 0; i < entries->GetCount(); ++i) {
        IDataEntry* entry = entries->GetAt(i);
        tessel::access::CXmlDocument document;
        tessel::access::CXmlElement root = document.CreateRoot(L"Data");
        if (!entry->WriteToElement(root))
            throw std::runtime_error("a data entry does not write its content");
        FixFields(root);
        if (!entry->ReadFromElement(root))
            throw std::runtime_error("a data entry does not take its content back");
    }
}

} // namespace

void Fill(IBillProject& project)
{
    IBillProjectInfo* info = project.GetCommonPart()->GetProjectInfo();
    info->SetInfo(L"建设单位", kClient, L"");
    info->SetInfo(L"编制单位", kAuthor, L"");
    info->SetInfo(ProjectInfoEnumToText(22), kCreated, L"");
    info->SetInfo(ProjectInfoEnumToText(23), L"2026-3-16", L"");

    ITableContainer* tables = project.GetTableContainer();
    Building(tables);
    Installation(tables);
    AddNodes(tables, 0x200, L"设备拆除", {{nullptr, {
        {L"BC1101A11001", L"原有 10kV 箱式变电站拆除", L"台", 1, {{L"拆除、清运", L"台", 1}}, {{L"YC2-3", L"箱式变电站拆除", 1}}},
    }}});
    AddNodes(tables, 0x8, L"余物清理", {{nullptr, {
        {L"BY1101A11001", L"拆除余物清运", L"m³", 85, {{L"装车、运输 5km", L"m³", 85}}, {{L"YC9-1", L"余物清运 5km 以内", 0.85}}},
    }}});
    OtherItems(tables);

    IFreeReportList* reports = project.GetFreeReports();
    for (const auto& [name, kind] : {std::pair{L"编制说明", 2}, std::pair{L"分部分项工程量清单", 1},
                                     std::pair{L"措施项目清单", 1}, std::pair{L"其他项目清单", 1}, std::pair{L"招标人审核意见", 4}})
        reports->Add(name, kind);

    FixSnapshots(project.GetDataEntries());
    tessel::access::CXmlDocument library;
    library.LoadString(L"<Entry Name=\"XMLDATA_组件库数据\"><组件库>"
                       L"<组件 名称=\"220kV GIS 出线间隔\" 清单编码=\"BA1201A11001\" 数量=\"1\"/>"
                       L"<组件 名称=\"主变压器基础\" 清单编码=\"BJ1104A14001\" 数量=\"106\"/>"
                       L"</组件库></Entry>");
    if (!project.GetDataEntries()->Add(L"XMLDATA_组件库数据")->ReadFromElement(library.GetElementRoot()))
        throw std::runtime_error("the component library entry does not take its content");
}

bool Make(const std::string& qxhost, const std::string& sourceDir, const std::string& path, std::string& error)
{
    qxtest::TempDir folder;
    const std::string created = folder.file(FileName);
    const qxtest::ProcessResult result =
        qxtest::RunProgram(qxhost, {"--home", sourceDir + "/product", "--user", folder.file("user"), "create",
                                    sourceDir + "/examples/requests/某220kV变电站新建工程-工程量清单.xml", "--target", created});
    if (result.exitCode != 0) {
        error = "qxhost create failed: " + result.err;
        return false;
    }
    IBillProject* project = BILLAPI_NewBillProject();
    bool done = project->LoadProject(tessel::path::FromPosix(created), L"", 1);
    try {
        if (done)
            Fill(*project);
    } catch (const std::exception& exception) {
        error = exception.what();
        project->Release();
        return false;
    }
    done = done && project->SaveAs(tessel::path::FromPosix(path));
    if (!done)
        error = tessel::text::ToUtf8(project->GetLastError());
    project->Close();
    project->Release();
    return done;
}

std::string WithoutVersionStamp(const std::string& text)
{
    const std::string key = "Key=\"" + tessel::text::ToUtf8(ProjectInfoEnumToText(98)) + "\"";
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return text;
    const std::size_t begin = text.rfind('\n', at);
    const std::size_t end = text.find('\n', at);
    return text.substr(0, begin == std::string::npos ? 0 : begin) + (end == std::string::npos ? "" : text.substr(end));
}

} // namespace sampleboq
