// The product's field configuration decides which settings reach the creation: a key
// the creation reads and the file does not list silently reads as empty there.

#include "TestEnv.h"

#include "tessel/HostPath.h"
#include "tessel/Xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;

// Each product's template folder and its property file.
struct ProductFolder {
    const char* folder;
    const char* propertyFile;
};
const ProductFolder Products[] = {
    {"/product/Template/工程模板/标准工程/变电工程/", "工程属性设置[变电].xml"},
    {"/product/Template/工程模板/标准工程/输电工程/", "工程属性设置[线路].xml"},
    {"/product/Template/工程模板/标准工程/高海拔输电工程/", "工程属性设置[线路].xml"},
    {"/product/Template/工程模板/标准工程/发电工程/", "工程属性设置[发电].xml"},
};

// Keys the creation reads from the request, by the step that reads them.
struct Reader {
    const char* step;
    std::vector<std::wstring> keys;
};

const Reader Readers[] = {
    {"creation from template", {L"插件名称", L"TemplatePath", L"新建工程阶段", L"清单规范", L"组价方式", L"工程文件路径"}},
    {"import of a bill of quantities", {L"工程量清单文件", L"新建工程阶段"}},
    {"project properties",
     {L"工程文件路径", L"插件名称", L"云端同步", L"工程类别", L"海拔高度", L"预算类型", L"甲供材料计入综合单价",
      L"甲供材料是否计取税金"}},
    {"coefficients",
     {L"冷却方式", L"地区类型", L"工程性质", L"工程所在地", L"工程改造性质", L"工程类别", L"新建工程阶段",
      L"本期单台容量", L"本期台数", L"本期容量", L"清单规范", L"甲供材料是否计取税金", L"甲供材料计入综合单价",
      L"电压等级", L"组价方式", L"配置选项", L"报表类型", L"预算类型"}},
    {"bidder-added items", {L"清单规范"}},
};

// Keys the creation computes itself before it reads them.
const std::set<std::wstring> CreationsOwn = {L"工程类型", L"项目类型", L"专业类型", L"模板路径", L"模板名称",
                                             L"设置工程属性文件名称", L"人工海拔调整系数", L"机械海拔调整系数",
                                             L"工程属性文件", L"应用程序根目录", L"新建工程路径",
                                             L"工程量清单名称"};

void LoadFields(const std::string& folder, CXmlDocument& fields)
{
    EXPECT_TRUE(fields.LoadFile(tessel::path::FromPosix(qxtest::SourceDir() + folder + "新建工程字段配置.xml")))
        << fields.GetLastError().size();
}

std::vector<std::wstring> ListedKeys(const std::string& folder)
{
    CXmlDocument fields;
    LoadFields(folder, fields);
    std::vector<std::wstring> keys;
    for (const CXmlElement& field : fields.GetElementRoot().GetChildElements())
        keys.push_back(field.GetAttribute(L"name"));
    return keys;
}

bool Listed(const std::vector<std::wstring>& keys, const std::wstring& key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

TEST(FieldConfiguration, ListsEveryKeyTheCreationReadsOnceEach)
{
    for (const ProductFolder& product : Products) {
        SCOPED_TRACE(product.folder);
        const std::vector<std::wstring> keys = ListedKeys(product.folder);
        ASSERT_FALSE(keys.empty());
        for (const Reader& reader : Readers) {
            SCOPED_TRACE(reader.step);
            for (const std::wstring& key : reader.keys)
                EXPECT_TRUE(Listed(keys, key)) << "missing: " << tessel::path::ToPosix(key);
        }
        const std::set<std::wstring> unique(keys.begin(), keys.end());
        EXPECT_EQ(unique.size(), keys.size()) << "a key listed twice";
        EXPECT_EQ(unique.count(L""), 0u) << "a field without a name";
    }
}

// The finish page is where the user checks what Finish makes: in every product it names
// the project file the creation will write.
TEST(FieldConfiguration, EveryProductsFinishPageShowsTheProjectFile)
{
    for (const ProductFolder& product : Products) {
        SCOPED_TRACE(product.folder);
        CXmlDocument fields;
        LoadFields(product.folder, fields);
        bool shown = false;
        for (const CXmlElement& field : fields.GetElementRoot().GetChildElements())
            shown = shown || (field.GetAttribute(L"name") == L"工程文件路径"
                              && field.GetAttribute(L"inFinishPage") == L"true");
        EXPECT_TRUE(shown);
    }
}

TEST(FieldConfiguration, ListsEveryKeyThePropertyFileTakesFromTheSettings)
{
    for (const ProductFolder& product : Products) {
        SCOPED_TRACE(product.folder);
        const std::string path = qxtest::SourceDir() + product.folder + product.propertyFile;
        CXmlDocument properties;
        ASSERT_TRUE(properties.LoadFile(tessel::path::FromPosix(path))) << path;
        const std::vector<std::wstring> keys = ListedKeys(product.folder);
        for (const CXmlElement& item : properties.GetElementRoot().GetChildElements()) {
            std::vector<std::wstring> read = {item.GetAttribute(L"ValueName")};
            std::wstring variable = item.GetAttribute(L"Variable");
            if (variable.size() > 2 && variable.front() == L'[' && variable.back() == L']')
                read.push_back(variable.substr(1, variable.size() - 2));
            for (const CXmlElement& child : item.GetChildElements())
                read.push_back(child.GetAttribute(L"ValueName"));
            for (const std::wstring& key : read) {
                if (!key.empty() && CreationsOwn.count(key) == 0) {
                    EXPECT_TRUE(Listed(keys, key)) << "missing: " << tessel::path::ToPosix(key);
                }
            }
        }
    }
}

} // namespace
