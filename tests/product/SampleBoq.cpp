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

#include "qxservices/ProjectCalcService.h"

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace sampleboq {

const Sample SubstationBill{"bill", "某220kV变电站新建工程（工程量清单）.xmd", "某220kV变电站新建工程-工程量清单.xml"};
const Sample SubstationBid{"bid", "某220kV变电站新建工程（投标报价）.xmd", "某220kV变电站新建工程-工程量清单导投标.xml"};
const Sample GenerationBill{"generation", "某2×350MW燃煤发电新建工程（工程量清单）.xmd",
                            "某2×350MW燃煤发电新建工程-工程量清单.xml"};
const Sample* const All[3] = {&SubstationBill, &SubstationBid, &GenerationBill};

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

// A 2×350 MW coal-fired plant with direct air cooling: the template's own nodes.
void GenerationBuilding(ITableContainer* tables)
{
    AddNodes(tables, 0x40, L"主厂房", {
        {L"主厂房本体", {
            {L"FJ1101A11001", L"挖一般土方", L"m³", 18500, {{L"土方开挖", L"m³", 18500}}, {{L"YT1-12", L"机械挖一般土方 三类土", 185}}},
            {L"FJ1101A14001", L"现浇钢筋混凝土筏板基础", L"m³", 6800, {{L"混凝土浇筑、养护", L"m³", 6800}}, {{L"YT4-12", L"筏板基础 C35", 680}}},
            {L"FJ1101A15001", L"主厂房钢结构框架", L"t", 5200, {{L"钢构件制作、安装", L"t", 5200}}, {{L"YT6-14", L"钢框架安装", 5200}}},
        }},
        {L"集中控制楼", {{L"FJ1102A13001", L"集中控制楼框架结构", L"m²", 4600, {{L"框架结构施工", L"m²", 4600}}, {{L"YT3-20", L"框架结构", 46}}}}},
    });
    AddNodes(tables, 0x40, L"热力系统建筑", {
        {L"锅炉基础", {{L"FJ1201A14001", L"锅炉基础", L"m³", 3600, {{L"混凝土浇筑、养护", L"m³", 3600}}, {{L"YT4-10", L"设备基础 C35", 360}}}}},
        {L"汽轮发电机基座", {{L"FJ1202A14001", L"汽轮发电机基座", L"m³", 2400, {{L"混凝土浇筑、养护", L"m³", 2400}}, {{L"YT4-16", L"汽机基座 C40", 240}}}}},
        {L"烟囱", {{L"FJ1203A14001", L"钢筋混凝土烟囱 210m", L"座", 1, {{L"筒身施工", L"座", 1}, {L"钢内筒安装", L"t", 620}}, {{L"YT4-40", L"烟囱筒身", 1}}}}},
    });
    AddNodes(tables, 0x40, L"燃料供应系统建筑", {
        {L"干煤棚及煤场", {{L"FJ1301A15001", L"干煤棚钢网架", L"t", 1850, {{L"网架安装", L"t", 1850}}, {{L"YT6-30", L"钢网架安装", 1850}}}}},
    });
    AddNodes(tables, 0x40, L"附属生产工程", {
        {L"厂区道路", {{L"FJ1502A17001", L"混凝土道路", L"m²", 28000, {{L"混凝土面层 C30 厚 220mm", L"m²", 28000}}, {{L"YT8-5", L"混凝土路面", 280}}}}},
    });
    AddNodes(tables, 0x40, L"与厂址有关的单项工程", {
        {L"地基处理", {{L"FJ1601A12001", L"钻孔灌注桩", L"m³", 12600, {{L"成孔、灌注", L"m³", 12600}}, {{L"YT2-20", L"钻孔灌注桩 C30", 1260}}}}},
    });
}

void GenerationInstallation(ITableContainer* tables)
{
    IItemLayerNode* thermal = Top(tables, 0x100, L"热力系统");
    AddItems(Child(Child(thermal, L"锅炉机组"), L"锅炉本体"), {
        {L"FA1101A11001", L"锅炉本体安装 350MW 超临界", L"台", 2, {{L"钢结构、受热面安装", L"台", 2}, {L"水压试验", L"次", 2}}, {{L"YJ1-5", L"锅炉本体 350MW", 2}}}});
    AddItems(Child(Child(thermal, L"锅炉机组"), L"风机"), {
        {L"FA1102A11001", L"送风机、引风机安装", L"台", 8, {{L"本体安装", L"台", 8}}, {{L"YJ1-30", L"风机安装", 8}}}});
    AddItems(Child(Child(thermal, L"锅炉机组"), L"除尘装置"), {
        {L"FA1103A11001", L"电袋复合除尘器安装", L"台", 2, {{L"本体安装", L"台", 2}}, {{L"YJ1-42", L"除尘器安装", 2}}}});
    AddItems(Child(Child(thermal, L"汽轮发电机组"), L"汽轮机本体"), {
        {L"FA1201A11001", L"汽轮机本体安装 350MW", L"台", 2, {{L"本体安装", L"台", 2}, {L"扣缸", L"次", 2}}, {{L"YJ2-3", L"汽轮机本体 350MW", 2}}}});
    AddItems(Child(Child(thermal, L"汽轮发电机组"), L"发电机本体"), {
        {L"FA1202A11001", L"发电机本体安装 350MW", L"台", 2, {{L"本体安装", L"台", 2}}, {{L"YJ2-20", L"发电机本体 350MW", 2}}}});
    AddItems(Child(Child(thermal, L"热力系统汽水管道"), L"主蒸汽及再热蒸汽管道"), {
        {L"FA1301A11001", L"主蒸汽管道安装", L"t", 420, {{L"管道安装", L"t", 420}, {L"焊口热处理", L"口", 380}}, {{L"YJ3-8", L"高压管道安装", 420}}}});
    AddItems(Child(Child(Top(tables, 0x100, L"供水系统"), L"循环水系统"), L"空冷凝汽器"), {
        {L"FA5101A11001", L"直接空冷凝汽器安装", L"台", 2, {{L"管束及风机安装", L"台", 2}}, {{L"YJ5-12", L"空冷凝汽器安装", 2}}}});
    IItemLayerNode* electrical = Top(tables, 0x100, L"电气系统");
    AddItems(Child(Child(electrical, L"主变压器系统"), L"主变压器"), {
        {L"FA6201A11001", L"主变压器安装 420MVA", L"台", 2, {{L"本体安装", L"台", 2}}, {{L"YD1-10", L"变压器安装 220kV 420MVA", 2}}}});
    AddItems(Child(Child(electrical, L"厂用电系统"), L"高压厂用变压器"), {
        {L"FA6301A11001", L"高压厂用变压器安装", L"台", 2, {{L"本体安装", L"台", 2}}, {{L"YD1-20", L"厂用变压器安装", 2}}}});
    AddItems(Child(Child(Top(tables, 0x100, L"热工控制系统"), L"分散控制系统"), L"控制系统设备"), {
        {L"FA7101A11001", L"分散控制系统设备安装", L"套", 2, {{L"机柜安装、接线", L"套", 2}}, {{L"YK1-3", L"分散控制系统", 2}}}});
    AddItems(Child(Child(Top(tables, 0x100, L"脱硫脱硝系统"), L"烟气脱硫"), L"吸收塔及附属设备"), {
        {L"FA8101A11001", L"脱硫吸收塔安装", L"座", 2, {{L"塔体及喷淋层安装", L"座", 2}}, {{L"YJ8-4", L"吸收塔安装", 2}}}});
    AddItems(Child(Top(tables, 0x100, L"全厂调试"), L"分系统调试"), {
        {L"FA9101A11001", L"分系统调试", L"机组", 2, {{L"各分系统调试", L"机组", 2}}, {{L"YS3-2", L"350MW 机组分系统调试", 2}}}});
}

std::string FormatQuantity(double value)
{
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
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

ICostTableRecord* Add(ICostTableRecord* parent, const wchar_t* code, const wchar_t* serial, const std::wstring& name)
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
// prices (a group of the bidder, kind 32: the template's three items).
// The second values "0" are what the bill's own editor leaves in an unpriced rate.
struct OtherAmounts {
    double provisional[2]; // 暂列金额明细
    double primeCost[2];   // 专业工程暂估价明细
    const wchar_t* primeCostNames[2];
    double labour[2]; // 普工、技工, 工日
    double concrete;  // m³
    double crane;     // 台班
};

void OtherItems(ITableContainer* tables, const OtherAmounts& a)
{
    ICostTable* table = tables->GetCostTable(0x10);
    if (!table)
        throw std::runtime_error("the bill of quantities has no other items table");
    ICostTableRecord* root = table->GetRootRecord();

    ICostTableRecord* provisional = Add(Existing(root, L"QT1"), L"ZLJE", L"1.1", L"暂列金额明细");
    provisional->SetAmount(a.provisional[0] + a.provisional[1]);
    Add(provisional, L"ZL1", L"1.1.1", L"工程量偏差及设计变更")->SetAmount(a.provisional[0]);
    Add(provisional, L"ZL2", L"1.1.2", L"政策性调整及材料价格风险")->SetAmount(a.provisional[1]);

    ICostTableRecord* primeCost = Add(Existing(Existing(root, L"QT2"), L"QT2.2"), L"ZGJ", L"2.2.1", L"专业工程暂估价明细");
    primeCost->SetAmount(a.primeCost[0] + a.primeCost[1]);
    Add(primeCost, L"ZG1", L"2.2.1.1", a.primeCostNames[0])->SetAmount(a.primeCost[0]);
    Add(primeCost, L"ZG2", L"2.2.1.2", a.primeCostNames[1])->SetAmount(a.primeCost[1]);

    // The tenderer's provisional quantities; the bidder prices them.
    const auto quantity = [](double value, const wchar_t* unit) {
        return L"（暂定 " + tessel::text::FromUtf8(FormatQuantity(value)) + L" " + unit + L"）";
    };
    ICostTableRecord* daywork = Existing(root, L"QT3");
    ICostTableRecord* labour = Existing(daywork, L"QT3.1");
    labour->SetRecordKind(16);
    for (const auto& [code, index] : {std::pair{L"QT3.1.1", 0}, std::pair{L"QT3.1.2", 1}}) {
        ICostTableRecord* row = Existing(labour, code);
        row->SetName(row->GetName() + quantity(a.labour[index], L"工日"));
        row->SetNumber(a.labour[index]);
    }
    ICostTableRecord* material = Existing(daywork, L"QT3.2");
    material->SetRecordKind(16);
    Add(material, L"QT3.2.1", L"3.2.1", L"商品混凝土 C30" + quantity(a.concrete, L"m³"))->SetNumber(a.concrete);
    ICostTableRecord* machinery = Existing(daywork, L"QT3.3");
    machinery->SetRecordKind(16);
    ICostTableRecord* crane = Add(machinery, L"QT3.3.1", L"3.3.1", L"汽车式起重机 25t" + quantity(a.crane, L"台班"));
    crane->SetNumber(a.crane);
    crane->SetSecondValue(L"0");

    ICostTableRecord* attendance = Existing(root, L"QT4");
    attendance->SetRecordKind(32);
    Existing(attendance, L"QT4.1")->SetSecondValue(L"0");
    Existing(attendance, L"QT4.2")->SetSecondValue(L"0");
    Existing(attendance, L"QT4.3")->SetSecondValue(L"0");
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

void StampDates(IBillProject& project, const wchar_t* modified)
{
    IBillProjectInfo* info = project.GetCommonPart()->GetProjectInfo();
    info->SetInfo(L"建设单位", kClient, L"");
    info->SetInfo(L"编制单位", kAuthor, L"");
    info->SetInfo(ProjectInfoEnumToText(22), kCreated, L"");
    info->SetInfo(ProjectInfoEnumToText(23), modified, L"");
    FixSnapshots(project.GetDataEntries());
}

// The bidder's price of each item of the substation's bill, per unit: composite unit
// price (at the quota's price level) and its labour, material and machinery parts, and the
// value of what the owner supplies for it: materials (the frame steel, the cables) and
// equipment (transformers, GIS, switchgear, capacitors, the control and DC systems),
// which the bid's unit prices do not count (甲供材料计入综合单价 = 否).
struct ItemPrice {
    const wchar_t* code;
    double unit, labour, material, machinery, ownerMaterial, ownerEquipment;
};

constexpr ItemPrice kBidPrices[] = {
    {L"BJ1101A11001", 28.60, 6.20, 0, 16.80, 0, 0},
    {L"BJ1101A14001", 685.00, 120.00, 430.00, 35.00, 0, 0},
    {L"BJ1101A16001", 5820.00, 820.00, 4350.00, 120.00, 0, 0},
    {L"BJ1102A15001", 9650.00, 1350.00, 6900.00, 420.00, 0, 0},
    {L"BJ1103A14001", 640.00, 110.00, 405.00, 30.00, 0, 0},
    {L"BJ1103A15001", 2150.00, 680.00, 260.00, 760.00, 7600.00, 0},
    {L"BJ1104A14001", 720.00, 130.00, 450.00, 38.00, 0, 0},
    {L"BJ1104A14002", 780.00, 160.00, 470.00, 40.00, 0, 0},
    {L"BJ1201A11001", 4.80, 0.60, 0, 3.40, 0, 0},
    {L"BJ1202A17001", 168.00, 32.00, 105.00, 12.00, 0, 0},
    {L"BJ1203A13001", 620.00, 180.00, 330.00, 20.00, 0, 0},
    {L"BJ1301A12001", 135.00, 18.00, 78.00, 22.00, 0, 0},
    {L"BJ1302A17001", 1280000.00, 210000.00, 720000.00, 180000.00, 0, 0},
    {L"BA1101A11001", 186000.00, 52000.00, 38000.00, 56000.00, 0, 7800000.00},
    {L"BA1102A11001", 6800.00, 2100.00, 1600.00, 900.00, 0, 85000.00},
    {L"BA1201A11001", 98000.00, 26000.00, 18000.00, 31000.00, 0, 2600000.00},
    {L"BA1202A11001", 62000.00, 17000.00, 12000.00, 19000.00, 0, 1450000.00},
    {L"BA1202A13001", 4200.00, 1500.00, 900.00, 600.00, 0, 120000.00},
    {L"BA1301A11001", 18500.00, 6200.00, 4300.00, 3100.00, 0, 380000.00},
    {L"BA1401A11001", 165000.00, 68000.00, 22000.00, 9000.00, 0, 2200000.00},
    {L"BA1403A11001", 38000.00, 14000.00, 9500.00, 2800.00, 0, 460000.00},
    {L"BA1601A11001", 42000.00, 12500.00, 16000.00, 5200.00, 380000.00, 0},
    {L"BA1601A11002", 9800.00, 4100.00, 2600.00, 800.00, 36000.00, 0},
    {L"BA1602A11001", 486000.00, 118000.00, 268000.00, 42000.00, 0, 0},
    {L"BA1801A11001", 620000.00, 310000.00, 26000.00, 148000.00, 0, 0},
    {L"BC1101A11001", 8600.00, 4800.00, 300.00, 2600.00, 0, 0},
    {L"BY1101A11001", 46.00, 8.00, 0, 30.00, 0, 0},
};

} // namespace

void FillBill(const Sample& sample, IBillProject& project)
{
    StampDates(project, L"2026-3-16");
    ITableContainer* tables = project.GetTableContainer();
    if (&sample == &GenerationBill) {
        GenerationBuilding(tables);
        GenerationInstallation(tables);
        OtherItems(tables, {{2800000, 1700000}, {2400000, 900000}, {L"厂区消防系统专业工程", L"厂区绿化专业工程"}, {80, 40}, 60, 20});
    } else {
        Building(tables);
        Installation(tables);
        AddNodes(tables, 0x200, L"设备拆除", {{nullptr, {
            {L"BC1101A11001", L"原有 10kV 箱式变电站拆除", L"台", 1, {{L"拆除、清运", L"台", 1}}, {{L"YC2-3", L"箱式变电站拆除", 1}}},
        }}});
        AddNodes(tables, 0x8, L"余物清理", {{nullptr, {
            {L"BY1101A11001", L"拆除余物清运", L"m³", 85, {{L"装车、运输 5km", L"m³", 85}}, {{L"YC9-1", L"余物清运 5km 以内", 0.85}}},
        }}});
        OtherItems(tables, {{800000, 500000}, {600000, 150000}, {L"站区消防系统专业工程", L"站区绿化专业工程"}, {50, 30}, 20, 10});
    }

    IFreeReportList* reports = project.GetFreeReports();
    for (const auto& [name, kind] : {std::pair{L"编制说明", 2}, std::pair{L"分部分项工程量清单", 1},
                                     std::pair{L"措施项目清单", 1}, std::pair{L"其他项目清单", 1}, std::pair{L"招标人审核意见", 4}})
        reports->Add(name, kind);

    tessel::access::CXmlDocument library;
    library.LoadString(&sample == &GenerationBill
                           ? L"<Entry Name=\"XMLDATA_组件库数据\"><组件库>"
                             L"<组件 名称=\"350MW 锅炉本体\" 清单编码=\"FA1101A11001\" 数量=\"1\"/>"
                             L"<组件 名称=\"汽轮发电机基座\" 清单编码=\"FJ1202A14001\" 数量=\"1200\"/>"
                             L"</组件库></Entry>"
                           : L"<Entry Name=\"XMLDATA_组件库数据\"><组件库>"
                             L"<组件 名称=\"220kV GIS 出线间隔\" 清单编码=\"BA1201A11001\" 数量=\"1\"/>"
                             L"<组件 名称=\"主变压器基础\" 清单编码=\"BJ1104A14001\" 数量=\"106\"/>"
                             L"</组件库></Entry>");
    if (!project.GetDataEntries()->Add(L"XMLDATA_组件库数据")->ReadFromElement(library.GetElementRoot()))
        throw std::runtime_error("the component library entry does not take its content");
}

bool PriceBid(IBillProject& project, std::string& error)
{
    StampDates(project, L"2026-3-30");
    ITableContainer* tables = project.GetTableContainer();
    for (unsigned kind : tables->GetItemLayerKinds()) {
        std::vector<IBillNode*> nodes;
        tables->GetItemLayer(kind)->Enumerate(nodes);
        for (IBillNode* node : nodes) {
            auto* item = dynamic_cast<IBillItem*>(node);
            if (!item)
                continue;
            const ItemPrice* price = nullptr;
            for (const ItemPrice& candidate : kBidPrices)
                if (item->GetCode() == candidate.code)
                    price = &candidate;
            if (!price) {
                error = "no price for the bill item " + tessel::text::ToUtf8(item->GetCode());
                return false;
            }
            item->SetPrice(BillPrice::Unit, price->unit);
            item->SetPrice(BillPrice::Labour, price->labour);
            item->SetPrice(BillPrice::Material, price->material);
            item->SetPrice(BillPrice::Machinery, price->machinery);
            item->SetPrice(BillPrice::OwnerSupplied, price->ownerMaterial);
            item->SetPrice(BillPrice::OwnerEquipment, price->ownerEquipment);
        }
    }
    return true;
}

bool Make(const Sample& sample, const std::string& qxhost, const std::string& sourceDir, const std::string& path,
          std::string& error)
{
    qxtest::TempDir folder;
    const std::string created = folder.file(sample.fileName);
    const qxtest::ProcessResult result =
        qxtest::RunProgram(qxhost, {"--home", sourceDir + "/product", "--user", folder.file("user"), "create",
                                    sourceDir + "/examples/requests/" + sample.request, "--target", created});
    if (result.exitCode != 0) {
        error = "qxhost create failed: " + result.err;
        return false;
    }
    IBillProject* project = BILLAPI_NewBillProject();
    bool done = project->LoadProject(tessel::path::FromPosix(created), L"", 1);
    try {
        if (done && &sample == &SubstationBid) {
            std::wstring reason;
            done = PriceBid(*project, error) && qxservices::RecalculateProject(project, reason);
            if (!reason.empty())
                error = tessel::text::ToUtf8(reason);
        } else if (done) {
            FillBill(sample, *project);
        }
    } catch (const std::exception& exception) {
        error = exception.what();
        done = false;
    }
    if (!done) {
        if (error.empty())
            error = tessel::text::ToUtf8(project->GetLastError());
        project->Release();
        return false;
    }
    done = project->SaveAs(tessel::path::FromPosix(path));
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
