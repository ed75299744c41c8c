// Damaged and hostile files open as a failure with a clear reason; the project is then
// empty and closed.

#include "VemoTestUtil.h"

#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

using namespace VemoProjectLib;

namespace {

struct BadFile {
    const char* name;
    std::string bytes;
    const wchar_t* reason; // a part of the error text
};

std::string Deep(int levels)
{
    std::string text = "<BillProject>";
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text + "</BillProject>";
}

TEST(ProjectFileErrors, HostileFilesFailWithAReason)
{
    const BadFile rows[] = {
        {"empty", "", L"已损坏"},
        {"not xml", "PK\x03\x04 this is a zip", L"不是工程文件"},
        {"truncated", "<BillProject><CommonPart><ProjectInfo><Item Key=\"a\" Val", L"已损坏"},
        {"wrong root", "<NewProjectInfo><Item 名称=\"a\" 值=\"b\"/></NewProjectInfo>", L"根元素为 NewProjectInfo"},
        {"deep nesting", Deep(100000), L"已损坏"},
        {"duplicate attribute", "<BillProject FormatVersion=\"1\" FormatVersion=\"2\"/>", L"已损坏"},
        {"invalid utf-8", "<BillProject><CommonPart Name=\"\xC0\xAF\"/></BillProject>", L"已损坏"},
        {"gbk bytes", "<?xml version=\"1.0\" encoding=\"gb2312\"?><BillProject Name=\"\xB9\xA4\xB3\xCC\"/>", L"已损坏"},
        {"newer format", "<BillProject FormatVersion=\"7\"/>", L"格式版本 7"},
    };
    qxtest::TempDir dir;
    for (const BadFile& row : rows) {
        SCOPED_TRACE(row.name);
        qxtest::WriteFile(dir.file("bad.xmd"), row.bytes);
        vemotest::ProjectPtr project = vemotest::NewProject();
        vemotest::Info(project.get())->SetInfo(L"工程名称", L"旧内容", L"");
        EXPECT_FALSE(project->LoadProject(dir.hostFile("bad.xmd"), L"", 1));
        EXPECT_NE(project->GetLastError().find(row.reason), std::wstring::npos)
            << testing::PrintToString(project->GetLastError());
        EXPECT_FALSE(project->IsOpen());
        EXPECT_FALSE(vemotest::Info(project.get())->HasInfo(L"工程名称"));
        EXPECT_EQ(project->GetTableContainer()->GetItemLayer(kLayerBuilding), nullptr);
    }
}

TEST(ProjectFileErrors, MissingFileAndBadArguments)
{
    qxtest::TempDir dir;
    vemotest::ProjectPtr project = vemotest::NewProject();
    EXPECT_FALSE(project->Open(dir.hostFile("nothing.xmd"), L"", 0));
    EXPECT_NE(project->GetLastError().find(L"不存在"), std::wstring::npos);
    EXPECT_FALSE(project->Open(dir.hostFile(""), L"", 0)); // a folder
    EXPECT_FALSE(project->Open(L"", L"", 0));
    qxtest::WriteFile(dir.file("ok.xmd"), "<BillProject/>");
    EXPECT_FALSE(project->Open(dir.hostFile("ok.xmd"), L"", 5));
    EXPECT_TRUE(project->Open(dir.hostFile("ok.xmd"), L"", 0));
}

TEST(ProjectFileErrors, AHugeAttributeIsReadWhole)
{
    qxtest::TempDir dir;
    const std::string big(8 * 1024 * 1024, 'x');
    qxtest::WriteFile(dir.file("big.xmd"),
                      "<BillProject><CommonPart><ProjectInfo><Item Key=\"备注\" Value=\"" + big
                          + "\"/></ProjectInfo></CommonPart></BillProject>");
    vemotest::ProjectPtr project = vemotest::NewProject();
    ASSERT_TRUE(project->Open(dir.hostFile("big.xmd"), L"", 0));
    EXPECT_EQ(vemotest::Info(project.get())->GetInfo(L"备注", L"").size(), big.size());
}

TEST(ProjectFileErrors, NullComponentsAndUnknownItemsAreNullAnswers)
{
    vemotest::ProjectPtr project = vemotest::NewProject();
    EXPECT_EQ(project->GetTableContainer()->GetItemLayer(0x3), nullptr);
    EXPECT_EQ(project->GetTableContainer()->GetCostTable(0x800), nullptr);
    EXPECT_EQ(project->GetTableContainer()->AddItemLayer(0x3), nullptr);
    EXPECT_EQ(ProjectInfoEnumToText(9999), L"");
    EXPECT_EQ(vemotest::Info(project.get())->GetInfo(L"没有的键", L"默认"), L"默认");
    tessel::access::CXmlElement null;
    EXPECT_FALSE(project->GetCommonPart()->ReadFromElement(null));
    EXPECT_FALSE(vemotest::Info(project.get())->SetInfo(L"", L"x", L""));
    EXPECT_EQ(project->GetTableContainer()->GetItemLayer(kLayerLine)->GetItem(0), nullptr);
    EXPECT_EQ(project->GetTableContainer()->GetCostTable(kCostProject)->GetRootRecord()->GetChild(-1), nullptr);
}

TEST(ProjectFileErrors, ATreeTooDeepToReadBackIsNotSaved)
{
    qxtest::TempDir dir;
    vemotest::ProjectPtr project = vemotest::NewProject();
    IItemLayerNode* node = project->GetTableContainer()->GetItemLayer(kLayerLine)->InsertItem(0);
    for (int i = 0; i < 300; ++i)
        node = node->InsertSubNode(0);
    EXPECT_FALSE(project->SaveAs(dir.hostFile("deep.xmd")));
    EXPECT_NE(project->GetLastError().find(L"嵌套过深"), std::wstring::npos);
    EXPECT_FALSE(qxtest::Exists(dir.file("deep.xmd")));
}

} // namespace
