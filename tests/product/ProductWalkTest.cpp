// Walks the default installation (product/) the way a creation reads it, starting from
// each example request: every file that a template project, the property file and the
// adjustment configuration name must exist with exactly that spelling, and each must be
// readable by what reads it (the model, the builders' data stream, the rule reader).

#include "TestEnv.h"

#include "common/HostFolders.h"
#include "rcp/wizard/DialogSettings.h"
#include "templates/CreationRoot.h"
#include "templates/SubstitutePlaceholders.h"
#include "templates/TemplateKinds.h"
#include "tessel/HostPath.h"
#include "tessel/Xml.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/CostTable.h"
#include "vemo/model/Enums.h"
#include "vemo/model/FeeTables.h"
#include "vemo/model/ItemLayer.h"
#include "vemo/model/ProjectInfo.h"
#include "vemo/model/TableContainer.h"
#include "vemo/model/XmdxDataStream.h"

#include "RuleSet.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <map>
#include <set>
#include <ostream>
#include <string>
#include <vector>

namespace {

using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;

std::string Narrow(const std::wstring& text) { return tessel::path::ToPosix(text); }

std::string Home() { return qxtest::SourceDir() + "/product"; }

// True when every component of the host path (relative to the installation) is an entry
// of its folder spelled exactly so; the first component that is not is put in `missing`.
bool ExistsExactly(const std::wstring& relative, std::string& missing)
{
    std::string folder = Home();
    std::wstring rest = relative;
    while (!rest.empty()) {
        const std::size_t cut = rest.find(L'\\');
        const std::wstring part = rest.substr(0, cut);
        rest = cut == std::wstring::npos ? L"" : rest.substr(cut + 1);
        if (part.empty())
            continue;
        const std::string name = Narrow(part);
        bool found = false;
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* entry = readdir(dir))
                if (name == entry->d_name)
                    found = true;
            closedir(dir);
        }
        if (!found) {
            missing = folder + "/" + name;
            return false;
        }
        folder += "/" + name;
    }
    return true;
}

// The installation-relative form of a host path below the installation.
std::wstring Relative(const std::wstring& hostPath)
{
    const std::wstring home = tessel::path::FromPosix(Home() + "/");
    EXPECT_EQ(hostPath.rfind(home, 0), 0u) << Narrow(hostPath) << " lies outside the installation";
    return hostPath.substr(home.size());
}

std::map<std::wstring, std::wstring> ReadRequest(const std::string& file)
{
    CXmlDocument document;
    EXPECT_TRUE(document.LoadFile(tessel::path::FromPosix(file))) << file;
    std::map<std::wstring, std::wstring> items;
    CXmlElement root = document.GetElementRoot();
    EXPECT_EQ(root.GetElementName(), L"NewProjectInfo") << file;
    for (const CXmlElement& item : root.GetChildElements(L"Item"))
        items[item.GetAttribute(L"名称")] = item.GetAttribute(L"值");
    return items;
}

// What a product's template projects must offer, and what a request of it chooses.
struct Product {
    const wchar_t* plugin;
    const wchar_t* profession;
    std::vector<std::wstring> lists;                          // the wizard's lists the template offers
    std::vector<std::pair<std::wstring, std::wstring>> chosen; // request key, the list it is chosen from
    std::vector<std::wstring> everyBuilder;                   // builder keys every stage names
};

const Product kSubstation{
    L"变电",
    L"变电",
    {L"2014版清单规范工程类别", L"工程类别", L"电压等级", L"换流站工程电压等级", L"地区类型", L"2014版清单规范组价方式",
     L"组价方式", L"2014版清单规范计税方式", L"计税方式", L"海拔高度", L"变电站工程性质", L"工程性质", L"清单规范",
     L"甲供材料是否计取税金", L"甲供材料计入综合单价"},
    {{L"工程类别", L"2014版清单规范工程类别"}, {L"电压等级", L"电压等级"}, {L"地区类型", L"地区类型"},
     {L"组价方式", L"组价方式"}, {L"清单规范", L"清单规范"}, {L"工程改造性质", L"变电站工程性质"},
     {L"计税方式", L"2014版清单规范计税方式"}, {L"海拔高度", L"海拔高度"}},
    {L"建筑项目划分模板", L"安装项目划分模板", L"拆除项目划分模板", L"余物清理项目划分模板", L"措施建筑项目划分模板",
     L"措施安装项目划分模板", L"措施拆除项目划分模板", L"规费建筑费用模板", L"规费安装费用模板", L"规费拆除费用模板",
     L"其他招标项目划分模板", L"工程费用费用模板"}};

// The generation product: its own page (template 224) takes the plant type from
// "工程类别", the unit capacity from the plant type's list of unit classes and the cooling
// method from the coal-fired plant's; no voltage.
const Product kGeneration{
    L"发电",
    L"发电",
    {L"工程类别", L"地区类型", L"2014版清单规范组价方式", L"组价方式", L"2014版清单规范计税方式", L"计税方式",
     L"燃煤发电工程本期单台容量", L"风力发电工程本期单台容量", L"本期台数", L"光伏发电工程本期容量",
     L"燃煤发电工程冷却方式", L"工程性质", L"海拔高度", L"清单规范", L"甲供材料是否计取税金", L"甲供材料计入综合单价"},
    {{L"工程类别", L"工程类别"}, {L"地区类型", L"地区类型"}, {L"组价方式", L"组价方式"}, {L"清单规范", L"清单规范"},
     {L"本期单台容量", L"燃煤发电工程本期单台容量"}, {L"冷却方式", L"燃煤发电工程冷却方式"},
     {L"工程改造性质", L"工程性质"}, {L"计税方式", L"2014版清单规范计税方式"}, {L"海拔高度", L"海拔高度"}},
    kSubstation.everyBuilder};

// The line products: a profession other than 变电 takes the item division from "工程类别";
// an overhead line its voltage from "架空输电线路工程电压等级". The line page has no
// altitude: the request hands it over empty, and the template offers no list for it.
const Product kLine{
    L"线路",
    L"线路",
    {L"工程类别", L"电压等级", L"架空输电线路工程电压等级", L"地区类型", L"2014版清单规范组价方式", L"组价方式",
     L"2014版清单规范计税方式", L"计税方式", L"工程性质", L"清单规范", L"甲供材料是否计取税金",
     L"甲供材料计入综合单价"},
    {{L"工程类别", L"工程类别"}, {L"电压等级", L"架空输电线路工程电压等级"}, {L"地区类型", L"地区类型"},
     {L"组价方式", L"组价方式"}, {L"清单规范", L"清单规范"}, {L"计税方式", L"2014版清单规范计税方式"}},
    {L"线路项目划分模板", L"拆除项目划分模板", L"余物清理项目划分模板", L"措施线路项目划分模板", L"措施拆除项目划分模板",
     L"规费线路费用模板", L"规费拆除费用模板", L"其他招标项目划分模板", L"工程费用费用模板"}};

// The altitude page has no region class.
const Product kHighAltitudeLine{
    L"线路",
    L"线路",
    {L"工程类别", L"电压等级", L"架空输电线路工程电压等级", L"2014版清单规范组价方式", L"组价方式",
     L"2014版清单规范计税方式", L"计税方式", L"海拔高度", L"工程性质", L"清单规范", L"甲供材料是否计取税金",
     L"甲供材料计入综合单价"},
    {{L"工程类别", L"工程类别"}, {L"电压等级", L"架空输电线路工程电压等级"}, {L"组价方式", L"组价方式"},
     {L"清单规范", L"清单规范"}, {L"海拔高度", L"海拔高度"}, {L"计税方式", L"2014版清单规范计税方式"}},
    kLine.everyBuilder};

struct Stage {
    const char* request;
    const wchar_t* stage;
    const Product* product;
};

const Stage kStages[] = {
    {"某220kV变电站新建工程-工程量清单.xml", L"工程量清单", &kSubstation},
    {"某220kV变电站新建工程-招标控制价.xml", L"招标控制价", &kSubstation},
    {"某220kV变电站新建工程-投标报价.xml", L"投标报价", &kSubstation},
    {"某220kV架空输电线路新建工程-工程量清单.xml", L"工程量清单", &kLine},
    {"某220kV架空输电线路新建工程-招标控制价.xml", L"招标控制价", &kLine},
    {"某220kV架空输电线路新建工程-投标报价.xml", L"投标报价", &kLine},
    {"某500kV高海拔架空输电线路新建工程-工程量清单.xml", L"工程量清单", &kHighAltitudeLine},
    {"某500kV高海拔架空输电线路新建工程-招标控制价.xml", L"招标控制价", &kHighAltitudeLine},
    {"某500kV高海拔架空输电线路新建工程-投标报价.xml", L"投标报价", &kHighAltitudeLine},
    {"某2×350MW燃煤发电新建工程-工程量清单.xml", L"工程量清单", &kGeneration},
    {"某2×350MW燃煤发电新建工程-招标控制价.xml", L"招标控制价", &kGeneration},
    {"某2×350MW燃煤发电新建工程-投标报价.xml", L"投标报价", &kGeneration},
};

// What reads each builder's template, by settings key: the component it fills.
struct Builder {
    std::wstring element;  // document element of the template file
    std::wstring category; // replaces "项目类别"
    unsigned layer = 0;    // item-division layer kind
    unsigned cost = 0;     // cost table kind
    bool feeTables = false;
};

std::map<std::wstring, Builder> Builders()
{
    std::map<std::wstring, Builder> builders;
    for (const TemplateKind& kind : ItemLayerTemplateKinds())
        builders[kind.templateName] = {L"ItemLayer", kind.category, kind.flag, 0, false};
    for (const TemplateKind& kind : CostTemplateKinds())
        builders[kind.templateName] = {L"CostTable", kind.category, 0, kind.flag, false};
    builders[L"取费表模板"] = {L"ReckonTables", L"", 0, 0, true};
    builders[L"工程参数模板"] = {L"ParameterTable", L"", 0, 0, false};
    builders[L"建贷利息模板"] = {L"FormulaData", L"", 0, 0, false};
    builders[L"勘察费模板"] = {L"SurveyFeeTable", L"", 0, 0, false};
    builders[L"设计费模板"] = {L"DesignFeeTable", L"", 0, 0, false};
    builders[L"监理费模板"] = {L"SupervisionFeeTable", L"", 0, 0, false};
    return builders;
}

struct Project {
    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    ~Project()
    {
        project->Close();
        project->Release();
    }
};

// Reads a builder template into the component of a new project that its builder fills;
// "" when it reads, the reason otherwise.
std::string ReadComponent(const std::wstring& hostPath, const Builder& builder)
{
    Project fresh;
    VemoProjectLib::IXmdxComponent* component = nullptr;
    if (builder.layer)
        component = fresh.project->GetTableContainer()->GetItemLayer(builder.layer);
    else if (builder.cost)
        component = fresh.project->GetTableContainer()->GetCostTable(builder.cost);
    else if (builder.feeTables)
        component = fresh.project->GetFeeTableContainer()->GetFeeTables();
    if (!component)
        return "no component for it in a new project";
    VemoProjectLib::IXmdxDataStream* stream = VemoProjectLib::BILLAPI_NewXmdxDataStream(0);
    std::string problem;
    if (!stream->OpenFile(hostPath) || !stream->ReadObject(component))
        problem = Narrow(stream->GetLastError());
    stream->Destroy();
    return problem;
}

// The values a creation can hold under a key that a placeholder names: every option the
// template project offers the wizard for it.
std::vector<std::wstring> OptionsOf(const CXmlElement& templateLists, const std::wstring& key)
{
    std::vector<std::wstring> values;
    for (const CXmlElement& item : templateLists.GetChildElements(L"Item"))
        if (item.GetAttribute(L"名称") == key)
            for (const CXmlElement& option : item.GetChildElements())
                values.push_back(option.GetAttribute(L"值"));
    return values;
}

// Every "[key]" of a file name.
std::vector<std::wstring> PlaceholderKeys(const std::wstring& path)
{
    std::vector<std::wstring> keys;
    const std::wstring name = path.substr(path.rfind(L'\\') + 1);
    for (std::size_t open = name.find(L'['); open != std::wstring::npos; open = name.find(L'[', open + 1)) {
        const std::size_t close = name.find(L']', open);
        if (close == std::wstring::npos)
            break;
        keys.push_back(name.substr(open + 1, close - open - 1));
    }
    return keys;
}

// Names the case by its request file in test output.
void PrintTo(const Stage& value, std::ostream* os) { *os << value.request; }

class ProductWalk : public testing::TestWithParam<Stage> {};

TEST_P(ProductWalk, EveryFileTheStageNamesResolvesAndReads)
{
    const Stage stage = GetParam();
    const Product& product = *stage.product;
    const std::map<std::wstring, std::wstring> request =
        ReadRequest(qxtest::SourceDir() + "/examples/requests/" + stage.request);
    ASSERT_EQ(request.at(L"新建工程阶段"), stage.stage);
    ASSERT_EQ(request.at(L"插件名称"), product.plugin);

    // The template folder of the plug-in, as the wizard and the creation compute it.
    const std::wstring pluginFolder = GetPluginTemplateFolder(request.at(L"插件名称"));
    const std::wstring templateFolder = pluginFolder + L"工程模板\\" + request.at(L"TemplatePath");
    std::string missing;
    ASSERT_TRUE(ExistsExactly(Relative(templateFolder) + L"工程模板配置文件.xml", missing)) << missing;
    ASSERT_TRUE(ExistsExactly(Relative(templateFolder) + L"新建工程字段配置.xml", missing)) << missing;

    // The request carries what the wizard hands over: the keys of the field configuration,
    // in its order.
    CXmlDocument fieldDocument;
    ASSERT_TRUE(fieldDocument.LoadFile(templateFolder + L"新建工程字段配置.xml"));
    std::vector<std::wstring> fields;
    for (const CXmlElement& field : fieldDocument.GetElementRoot().GetChildElements())
        fields.push_back(field.GetAttribute(L"name"));
    CXmlDocument requestDocument;
    ASSERT_TRUE(requestDocument.LoadFile(tessel::path::FromPosix(qxtest::SourceDir() + "/examples/requests/" + stage.request)));
    std::vector<std::wstring> requestKeys;
    for (const CXmlElement& item : requestDocument.GetElementRoot().GetChildElements())
        requestKeys.push_back(item.GetAttribute(L"名称"));
    EXPECT_EQ(requestKeys, fields);

    CXmlDocument configuration;
    ASSERT_TRUE(configuration.LoadFile(templateFolder + L"工程模板配置文件.xml"));
    const CXmlElement config = configuration.GetElementRoot();
    const std::wstring profession = config.GetChildElement(L"FileOptions").GetChildElement(L"Option").GetAttribute(L"专业类型");
    ASSERT_EQ(profession, product.profession);
    std::wstring projectName = config.GetChildElement(L"FileName").GetChildElement(L"Option").GetAttribute(L"文件名");
    const std::wstring propertyName = config.GetChildElement(L"SetOptionFile").GetChildElement(L"Option").GetAttribute(L"文件名");
    for (auto [token, value] : {std::pair<std::wstring, std::wstring>{L"[专业类型]", L"[" + profession + L"]"},
                                {L"[项目类型]", L"[" + std::wstring(stage.stage) + L"]"}})
        for (std::size_t at = projectName.find(token); at != std::wstring::npos; at = projectName.find(token, at + value.size()))
            projectName.replace(at, token.size(), value);

    // The template project: a project of the model, of this stage's kind.
    const std::wstring projectPath = templateFolder + projectName;
    ASSERT_TRUE(ExistsExactly(Relative(projectPath), missing)) << missing;
    {
        Project project;
        ASSERT_TRUE(project.project->LoadProject(projectPath, L"", 0)) << Narrow(project.project->GetLastError());
        EXPECT_EQ(project.project->GetCommonPart()->GetProjectInfo()->GetInfo(L"专业类型", L""), product.profession);
        // A line project gets the installation's line features and the component library
        // its template names.
        if (std::wstring(product.profession) == L"线路") {
            const std::wstring library = project.project->GetCommonPart()->GetTypedValue(L"线路清单组件库", 2);
            ASSERT_FALSE(library.empty());
            EXPECT_TRUE(ExistsExactly(L"Template\\组件库\\" + library, missing)) << missing;
            EXPECT_TRUE(ExistsExactly(L"Template\\工程辅助文件\\线路特征设置.xml", missing)) << missing;
        }
    }
    CXmlDocument templateProject;
    ASSERT_TRUE(templateProject.LoadFile(projectPath, 1));
    const CXmlElement root = templateProject.GetElementRoot();
    EXPECT_EQ(root.GetAttribute(L"ItemTpye"), stage.stage);
    const CXmlElement lists = root.GetChildElement(L"Template");
    for (const std::wstring& list : product.lists)
        EXPECT_FALSE(OptionsOf(lists, list).empty()) << "the wizard's list " << Narrow(list);
    // The request chooses among the options the template project offers.
    for (const auto& [key, list] : product.chosen) {
        if (request.at(key).empty() && key == L"海拔高度" && std::wstring(stage.stage) == L"工程量清单")
            continue; // the wizard leaves the altitude empty for a bill of quantities
        const std::vector<std::wstring> offered = OptionsOf(lists, list);
        EXPECT_NE(std::find(offered.begin(), offered.end(), request.at(key)), offered.end()) << Narrow(key);
    }
    // The altitude bands are those of the system configuration (en dash, "≤").
    if (std::find(product.lists.begin(), product.lists.end(), L"海拔高度") != product.lists.end()) {
        EXPECT_EQ(OptionsOf(lists, L"海拔高度"),
                  (std::vector<std::wstring>{L"≤2000m", L"2000–2500m", L"2500–3000m", L"3000–3500m", L"3500–4000m",
                                             L"4000–4500m", L"4500–5000m", L">5000m"}));
    } else {
        EXPECT_TRUE(OptionsOf(lists, L"海拔高度").empty()) << "a list no page of the product shows";
    }
    if (std::find_if(product.chosen.begin(), product.chosen.end(),
                     [](const auto& choice) { return choice.first == L"海拔高度"; }) == product.chosen.end()) {
        EXPECT_EQ(request.at(L"海拔高度"), L"") << "the product's page writes no altitude";
    }

    // Every TemplateFile item, with every value its placeholders can take.
    rcp::wizard::DialogSettings settings(L"walk");
    settings.put(L"插件路径", pluginFolder);
    settings.put(L"应用程序根目录", GetSystemFolder());
    const std::wstring creationRoot = GetCreationRoot(settings);
    const std::map<std::wstring, Builder> builders = Builders();
    std::set<std::wstring> named;
    int files = 0;
    for (const CXmlElement& item : root.GetChildElement(L"TemplateFile").GetChildElements(L"Item")) {
        const std::wstring key = item.GetAttribute(L"名称");
        const std::wstring value = item.GetAttribute(L"值");
        SCOPED_TRACE(Narrow(key) + " = " + Narrow(value));
        EXPECT_TRUE(named.insert(key).second) << "named twice";
        if (key == L"工程模板") {
            EXPECT_EQ(creationRoot + value, projectPath) << "the template file is the template project itself";
            continue;
        }
        ASSERT_EQ(builders.count(key), 1u) << "no builder reads this key";
        const Builder& builder = builders.at(key);
        std::wstring path = value;
        for (std::size_t at = path.find(L"项目类别"); at != std::wstring::npos; at = path.find(L"项目类别", at + builder.category.size()))
            path.replace(at, 4, builder.category);
        // Every combination of the options of its placeholders.
        std::vector<std::map<std::wstring, std::wstring>> combinations{{}};
        for (const std::wstring& placeholder : PlaceholderKeys(path)) {
            const std::vector<std::wstring> options = OptionsOf(lists, placeholder);
            ASSERT_FALSE(options.empty()) << "the wizard offers no list for [" << Narrow(placeholder) << "]";
            std::vector<std::map<std::wstring, std::wstring>> wider;
            for (const auto& combination : combinations)
                for (const std::wstring& option : options) {
                    auto next = combination;
                    next[placeholder] = option;
                    wider.push_back(next);
                }
            combinations = wider;
        }
        for (const auto& combination : combinations) {
            rcp::wizard::DialogSettings values(L"values");
            for (const auto& [k, v] : combination)
                values.put(k, v);
            std::wstring resolved = path;
            ASSERT_TRUE(SubstitutePlaceholders(resolved, values, false));
            const std::wstring full = creationRoot + resolved;
            ASSERT_TRUE(ExistsExactly(Relative(full), missing)) << missing;
            CXmlDocument document;
            ASSERT_TRUE(document.LoadFile(full)) << Narrow(document.GetLastError());
            EXPECT_EQ(document.GetElementRoot().GetElementName(), builder.element) << Narrow(full);
            EXPECT_EQ(ReadComponent(full, builder), "") << Narrow(full);
            ++files;
        }
    }
    EXPECT_GE(files, 8) << "layers, measures and other items at least";
    // A bill of quantities lists the measures, the statutory fees and the summary with
    // their bases and rates too; only the fee tables are the priced stages' own.
    const bool bid = std::wstring(stage.stage) == L"投标报价";
    for (const std::wstring& key : product.everyBuilder)
        if (!(bid && key == L"其他招标项目划分模板")) {
            EXPECT_EQ(named.count(key), 1u) << "every stage names " << Narrow(key);
        }
    EXPECT_EQ(named.count(L"取费表模板"), std::wstring(stage.stage) == L"工程量清单" ? 0u : 1u);
    if (std::wstring(stage.stage) == L"投标报价") {
        EXPECT_EQ(named.count(L"其他投标项目划分模板"), 1u);
        EXPECT_EQ(named.count(L"其他招标项目划分模板"), 0u) << "a bid has one other-items table, the bidder's";
    }

    // The property file, after its placeholders; every element the creation reads is there.
    rcp::wizard::DialogSettings propertySettings(L"property");
    for (const auto& [k, v] : request)
        propertySettings.put(k, v);
    propertySettings.put(L"专业类型", profession);
    std::wstring propertyPath = templateFolder + propertyName;
    ASSERT_TRUE(SubstitutePlaceholders(propertyPath, propertySettings, false));
    ASSERT_TRUE(ExistsExactly(Relative(propertyPath), missing)) << missing;
    CXmlDocument properties;
    ASSERT_TRUE(properties.LoadFile(propertyPath));
    const std::vector<CXmlElement> options = properties.GetElementRoot().GetChildElements(L"BillOptionItem");
    const std::vector<CXmlElement> coefficients = properties.GetElementRoot().GetChildElements(L"TcXsItem");
    EXPECT_FALSE(options.empty());
    // The altitude's coefficients are written as information items, which the calculation
    // multiplies with the location's adjustment coefficients; they are no starting
    // coefficients, which the location's rate file would replace.
    const bool altitude = std::find(product.lists.begin(), product.lists.end(), L"海拔高度") != product.lists.end();
    EXPECT_TRUE(coefficients.empty());
    std::set<std::wstring> written;
    for (const CXmlElement& option : options)
        written.insert(option.GetAttribute(L"ProName"));
    if (altitude) {
        EXPECT_EQ(written.count(L"人工海拔调整系数"), 1u);
        EXPECT_EQ(written.count(L"机械海拔调整系数"), 1u);
    }
    for (const CXmlElement& option : options)
        EXPECT_NE(option.GetAttribute(L"ProName"), L"");
    for (const CXmlElement& coefficient : coefficients) {
        EXPECT_NE(VemoProjectLib::TextToProjectInfoEnum(coefficient.GetAttribute(L"ProName"), 0), 0)
            << "a coefficient item the model knows: " << Narrow(coefficient.GetAttribute(L"ProName"));
        EXPECT_NE(coefficient.GetAttribute(L"ValueName"), L"");
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, ProductWalk, testing::ValuesIn(kStages),
                         [](const testing::TestParamInfo<Stage>& info) { return "stage" + std::to_string(info.index); });

TEST(ProductWalk, TheAdjustmentConfigurationNamesRateFilesThatExist)
{
    const std::wstring folder = L"Template\\工程方案模板\\费率配置\\";
    std::string missing;
    ASSERT_TRUE(ExistsExactly(folder + L"调差系数文件配置.xmd", missing)) << missing;
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFile(tessel::path::FromPosix(Home() + "/") + folder + L"调差系数文件配置.xmd", 1));
    std::map<std::wstring, int> rateFiles;
    for (const CXmlElement& group : document.GetElementRoot().GetChildElements()) {
        const std::wstring code = group.GetAttribute(L"Code");
        if (code != VemoProjectLib::ProjectInfoEnumToText(160) && code != VemoProjectLib::ProjectInfoEnumToText(172))
            continue;
        const std::vector<CXmlElement> files = group.GetChildElements();
        for (const CXmlElement& file : files) {
            const std::wstring value = file.GetAttribute(L"Value");
            const std::wstring name = value.substr(value.rfind(L',') + 1);
            ++rateFiles[code];
            ASSERT_TRUE(ExistsExactly(folder + name + L".xmd", missing)) << missing;
            const auto rules = qxservices::rules::ParseRuleFile(Home() + "/" + Narrow(folder + name + L".xmd"));
            ASSERT_NE(rules, nullptr);
            EXPECT_FALSE(rules->empty()) << "a rate file with rules";
        }
    }
    EXPECT_EQ(rateFiles.size(), 1u) << "item 160 only: the price level is adjusted once, by the location's coefficients";
    EXPECT_EQ(rateFiles.count(VemoProjectLib::ProjectInfoEnumToText(172)), 0u) << "no price difference file";
}

// Every rule file of the installation reads whole: no group without a code, no rule
// whose condition is malformed (the reader would leave it out with a log line).
TEST(ProductWalk, EveryRuleFileReadsWithoutProblems)
{
    int files = 0;
    for (const char* sub : {"/Template/工程方案模板/模板配置", "/Template/工程方案模板/费率配置"}) {
        const std::string folder = Home() + sub;
        DIR* dir = opendir(folder.c_str());
        ASSERT_NE(dir, nullptr) << folder;
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir))
            if (std::string name = entry->d_name; name.size() > 4 && name.substr(name.size() - 4) == ".xmd")
                names.push_back(name);
        closedir(dir);
        for (const std::string& name : names) {
            qxtest::LogCapture log;
            const auto rules = qxservices::rules::ParseRuleFile(folder + "/" + name);
            ASSERT_NE(rules, nullptr) << name;
            EXPECT_FALSE(rules->empty()) << name;
            EXPECT_EQ(log.lines(), std::vector<std::wstring>{}) << name;
            ++files;
        }
    }
    EXPECT_GE(files, 7);
}

} // namespace
