#include "vemo/model/Enums.h"

#include <string_view>
#include <vector>

namespace VemoProjectLib {

namespace {

struct Entry {
    long long value;
    std::wstring text;
};

const std::wstring& Empty()
{
    static const std::wstring empty;
    return empty;
}

const std::wstring& Lookup(const std::vector<Entry>& table, long long value)
{
    for (const Entry& entry : table)
        if (entry.value == value)
            return entry.text;
    return Empty();
}

long long Reverse(const std::vector<Entry>& table, const std::wstring& text, long long defaultValue)
{
    if (text.empty())
        return defaultValue;
    for (const Entry& entry : table)
        if (entry.text == text)
            return entry.value;
    return defaultValue;
}

const std::vector<Entry>& InfoItems()
{
    static const std::vector<Entry> table = {
        {1, L"工程名称"}, {2, L"建设单位"}, {3, L"编制单位"}, {4, L"清单规范"}, {5, L"项目类型"},
        {6, L"工程类型"}, {7, L"专业类型"}, {8, L"工程所在地"}, {9, L"电压等级"}, {10, L"地区类型"},
        {11, L"本期容量"}, {12, L"本期台数"}, {13, L"本期单台容量"}, {14, L"工程性质"}, {15, L"工程改造性质"},
        {16, L"海拔高度"}, {17, L"装机容量"}, {18, L"冷却方式"}, {19, L"工程深度"}, {20, L"插件名称"},
        {21, L"工程编号"}, {22, L"创建日期"}, {23, L"修改日期"},
        {29, L"材料调差系数"}, {30, L"机械调差系数"}, {63, L"建筑人工调差系数"}, {65, L"人工调差系数"},
        {67, L"人工价差系数"}, {81, L"组价方式"}, {95, L"软件地区版本"}, {96, L"工程量清单转换"},
        {97, L"甲供材料计入综合单价"}, {98, L"保存软件版本"}, {110, L"工程量清单名称"},
        {117, L"工程密码"}, {118, L"工程只读密码"}, {134, L"材料价差系数"}, {136, L"机械价差系数"},
        {145, L"基本预备费费率"}, {146, L"甲供材料是否计取税金"}, {160, L"人材机调整系数文件"},
        {161, L"计税方式"}, {163, L"建筑人工价差系数"}, {164, L"建筑材料价差系数"}, {165, L"建筑机械价差系数"},
        {172, L"价差系数文件"}, {176, L"机组容量调整系数"}, {186, L"特殊地区"}, {187, L"造价类型"},
    };
    return table;
}

const std::vector<Entry>& ProjectTypes()
{
    static const std::vector<Entry> table = {
        {0, L"工程量清单"}, {1, L"招标控制价"}, {2, L"投标报价"}, {3, L"初设概算"}, {4, L"施工图预算"},
        {5, L"可研估算"}, {6, L"竣工结算"}, {7, L"建安预算"}, {8, L"全口径预算"},
    };
    return table;
}

const std::vector<Entry>& Styles()
{
    static const std::vector<Entry> table = {
        {0, L"变电站工程"}, {1, L"换流站工程"}, {2, L"串补站工程"}, {3, L"开关站工程"},
        {4, L"燃煤发电工程"}, {5, L"燃机发电工程"}, {6, L"风力发电工程"}, {7, L"光伏发电工程"},
        {8, L"水力发电工程"}, {9, L"核电工程"}, {10, L"架空输电线路工程"}, {11, L"电缆输电线路工程"},
        {12, L"通信站工程"}, {13, L"通信线路工程"}, {14, L"接地极极址工程"},
    };
    return table;
}

const std::vector<Entry>& Voltages()
{
    static const std::vector<Entry> table = {
        {0, L"1000kV"}, {1, L"750kV"}, {2, L"500kV"}, {3, L"330kV"}, {4, L"220kV"}, {5, L"110kV"},
        {6, L"66kV"}, {7, L"35kV"}, {8, L"±1100kV"}, {9, L"±800kV"}, {10, L"±660kV"}, {11, L"±500kV"},
        {12, L"±400kV"}, {13, L"±320kV"}, {14, L"20kV"}, {15, L"10kV"}, {16, L"背靠背"}, {17, L"不分电压等级"},
    };
    return table;
}

const std::vector<Entry>& Professions()
{
    static const std::vector<Entry> table = {{0, L"线路"}, {1, L"变电"}, {2, L"发电"}, {3, L"核电"}};
    return table;
}

const std::vector<Entry>& CostKinds()
{
    static const std::vector<Entry> table = {
        {0x1, L"措施建筑"}, {0x2, L"措施安装"}, {0x4, L"措施线路"}, {0x8, L"措施拆除"},
        {0x10, L"其他招标"}, {0x20, L"其他投标"}, {0x40, L"规费建筑"}, {0x80, L"规费安装"},
        {0x100, L"规费线路"}, {0x200, L"规费拆除"}, {0x400, L"工程费用"}, {0x4000, L"辅助费用"},
        {0x8000, L"其他费用"}, {0x10000, L"场地征用费"}, {0x20000, L"总算表"},
        {0x100000, L"编制期价差建筑"}, {0x200000, L"编制期价差安装"}, {0x400000, L"编制期价差线路"},
    };
    return table;
}

const std::vector<Entry>& LayerKinds()
{
    static const std::vector<Entry> table = {
        {0x1, L"线路"}, {0x2, L"余物清理建筑"}, {0x4, L"余物清理安装"}, {0x8, L"余物清理"},
        {0x20, L"措施二拆除"}, {0x40, L"建筑"}, {0x80, L"措施二线路"}, {0x100, L"安装"},
        {0x200, L"拆除"}, {0x1000, L"措施二建筑"}, {0x2000, L"其他计日工"}, {0x8000, L"措施二安装"},
        {0x10000, L"组合件"},
    };
    return table;
}

const std::vector<Entry>& Qualities()
{
    static const std::vector<Entry> table = {{0, L"新建"}, {1, L"扩建"}, {2, L"改造"}, {3, L"检修工程"}, {4, L"迁改"}};
    return table;
}

int QualityFromText(const std::wstring& text, int defaultValue)
{
    std::wstring_view t = text;
    if (t.size() > 2 && t.substr(t.size() - 2) == L"工程")
        t.remove_suffix(2);
    if (t == L"改建")
        return 2;
    if (t == L"检修")
        return 3;
    for (const Entry& entry : Qualities())
        if (entry.text == t)
            return static_cast<int>(entry.value);
    return defaultValue;
}

} // namespace

const std::wstring& ProjectInfoEnumToText(int item) { return Lookup(InfoItems(), item); }
int TextToProjectInfoEnum(const std::wstring& text, int defaultValue)
{
    return static_cast<int>(Reverse(InfoItems(), text, defaultValue));
}

const std::wstring& bpProjectTypeToText(int type) { return Lookup(ProjectTypes(), type); }
int TextTobpProjectType(const std::wstring& text, int defaultValue)
{
    return static_cast<int>(Reverse(ProjectTypes(), text, defaultValue));
}

const std::wstring& bpBillPrjStyleEnumToText(int style) { return Lookup(Styles(), style); }
int TextTobpBillPrjStyleEnum(const std::wstring& text, int defaultValue)
{
    return static_cast<int>(Reverse(Styles(), text, defaultValue));
}

const std::wstring& bpProjectVoltageEnumToText(int level) { return Lookup(Voltages(), level); }
int TextTobpProjectVoltageEnum(const std::wstring& text, int defaultValue)
{
    return static_cast<int>(Reverse(Voltages(), text, defaultValue));
}

const std::wstring& bpBillSpeTypeEnumToText(int profession) { return Lookup(Professions(), profession); }
int TextTobpBillSpeTypeEnum(const std::wstring& text, int defaultValue)
{
    return static_cast<int>(Reverse(Professions(), text, defaultValue));
}

const std::wstring& bpBillItemCostTypeEnumToText(unsigned kind) { return Lookup(CostKinds(), kind); }
unsigned TextTobpBillItemCostTypeEnum(const std::wstring& text, unsigned defaultValue)
{
    return static_cast<unsigned>(Reverse(CostKinds(), text, defaultValue));
}

const std::wstring& bpBillItemTypeEnumToText(unsigned kind) { return Lookup(LayerKinds(), kind); }
unsigned TextTobpBillItemTypeEnum(const std::wstring& text, unsigned defaultValue)
{
    return static_cast<unsigned>(Reverse(LayerKinds(), text, defaultValue));
}

const std::wstring& bpProjectQualityToText(int quality) { return Lookup(Qualities(), quality); }
int TextTobpProjectQuality(const std::wstring& text, int defaultValue) { return QualityFromText(text, defaultValue); }
const std::wstring& bpProjectReformQualityToText(int quality) { return Lookup(Qualities(), quality); }
int TextTobpProjectReformQuality(const std::wstring& text, int defaultValue)
{
    return QualityFromText(text, defaultValue);
}

} // namespace VemoProjectLib
