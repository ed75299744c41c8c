// The common and toolkit libraries.

#include "VemoTestUtil.h"

#include "vemo/common/ConfigToolkit.h"
#include "vemo/common/FileVersionInfo.h"
#include "vemo/model/Enums.h"
#include "vemo/toolkit/CommonToolkit.h"
#include "vemo/toolkit/PrjInfoToolkit.h"
#include "vemo/toolkit/ReportToolkit.h"

#include "corvid/HostPaths.h"
#include "rcp/wizard/DialogSettings.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"

#include <gtest/gtest.h>

using namespace VemoProjectLib;

namespace {

TEST(ConfigToolkit, VersionTextsCompareAsNumbers)
{
    const struct {
        const wchar_t* text;
        int number;
    } rows[] = {
        {L"1.0.0", 1000000}, {L"1.2.3", 1002003}, {L"V2.10", 2010000}, {L"1.2.3.4", 1002003},
        {L"3", 3000000}, {L"", 0}, {L"版本", 0}, {L"99999.5000.1", 1999999001},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CConfigToolkit::GetNumByRcVersion(row.text), row.number) << testing::PrintToString(row.text);
    EXPECT_GT(CConfigToolkit::GetNumByRcVersion(L"1.10.0"), CConfigToolkit::GetNumByRcVersion(L"1.9.9"));
}

TEST(ConfigToolkit, FoldersFollowTheHostPaths)
{
    const std::wstring system = corvid::HostPaths::Get(L"系统目录");
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(CConfigToolkit::GetSystemDirectory(), system);
    EXPECT_EQ(CConfigToolkit::GetTemplatePath(), system + L"Template\\");
    EXPECT_EQ(CConfigToolkit::GetGroupwareLibDirectory(), system + L"Template\\组件库\\");
    EXPECT_EQ(CConfigToolkit::GetProjectAssistantFile(nullptr, L"线路特征设置.xml"),
              system + L"Template\\工程辅助文件\\线路特征设置.xml");
    const std::wstring share = CConfigToolkit::GetShareDataDirectory();
    EXPECT_EQ(share, tessel::path::FromPosix(qxtest::IsolatedUserFolder()) + L"\\ShareData\\");
    EXPECT_TRUE(tessel::commkit::CFileToolkit::DirectoryExist(share));
}

TEST(FileVersionInfo, ReportsTheBuildVersion)
{
    CFileVersionInfo info;
    EXPECT_EQ(info.GetFileVersion(), L"");
    ASSERT_TRUE(info.Create());
    EXPECT_EQ(info.GetFileVersion(), L"" QX_TEST_VERSION);
    EXPECT_FALSE(info.Create(L"other.dll"));
}

TEST(CommonToolkit, LongPathsAreRefusedWithAWarning)
{
    // The warnings go to the log (and to the message box, which prints here).
    qxtest::LogCapture log;
    const auto shown = [&log] {
        std::vector<std::wstring> warnings;
        for (const std::wstring& line : log.lines())
            if (const std::size_t at = line.find(L"新建工程："); at != std::wstring::npos)
                warnings.push_back(line.substr(at));
        return warnings;
    };
    EXPECT_TRUE(CCommonToolkit::CheckProjectFileLength(std::wstring(220, L'工'), 220));
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(CCommonToolkit::CheckProjectFileLength(std::wstring(221, L'a'), 220));
    // A character beyond the BMP counts two units.
    EXPECT_FALSE(CCommonToolkit::CheckProjectFileLength(std::wstring(219, L'a') + L"\U0001F600", 220));
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].rfind(L"新建工程：工程文件路径过长（221 个字符）", 0), 0u);

    EXPECT_EQ(CCommonToolkit::ChangePrjPhaseTypeName(L"2017版", L"招标控制价"), L"招标控制价（2017版）");
    EXPECT_EQ(CCommonToolkit::ChangePrjPhaseTypeName(L"", L"投标报价"), L"投标报价");
    EXPECT_EQ(CCommonToolkit::ChangePrjPhaseTypeName(L"2014版", L""), L"2014版");
}

TEST(PrjInfoToolkit, PhaseTestsAndDefaultRates)
{
    vemotest::ProjectPtr project = vemotest::NewProject();
    IBillProjectInfo* info = vemotest::Info(project.get());
    const struct {
        int type;
        int profession;
        bool gys;
        const wchar_t* rate;
    } rows[] = {
        {0, 0, false, L"0"}, {1, 1, false, L"0"}, {3, 1, true, L"2"}, {3, 0, true, L"1.5"},
        {5, 1, true, L"4"}, {5, 0, true, L"2"}, {4, 2, true, L"1"}, {6, 1, true, L"0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        info->SetProjectType(row.type);
        info->SetProfession(row.profession);
        EXPECT_EQ(CPrjInfoToolkit::BillProjectIsGYSPhase(project.get()), row.gys);
        EXPECT_EQ(CPrjInfoToolkit::GetJbybfRateDefaultVal(project.get(), L""), row.rate);
    }
    info->SetProfession(1);
    EXPECT_EQ(CPrjInfoToolkit::GetJbybfRateDefaultVal(project.get(), L"可研估算"), L"4");
    EXPECT_FALSE(CPrjInfoToolkit::BillProjectIsDEJJ(project.get()));
    info->SetInfo(L"组价方式", L"定额计价", L"");
    EXPECT_TRUE(CPrjInfoToolkit::BillProjectIsDEJJ(project.get()));
    EXPECT_FALSE(CPrjInfoToolkit::BillProjectIsGYSPhase(nullptr));
}

TEST(PrjInfoToolkit, ConfigurationEntriesAreWrittenIntoTheProject)
{
    vemotest::ProjectPtr project = vemotest::NewProject();
    IBillProjectInfo* info = vemotest::Info(project.get());
    info->SetProjectType(1);
    info->SetProfession(0);
    info->SetInfo(L"组价方式", L"综合单价", L"");
    info->GetCalcComponents()[0]->SetValue(L"小数位数", L"2");
    rcp::wizard::DialogSettings settings(L"test");
    settings.put(L"新建工程阶段", L"招标控制价");
    ASSERT_TRUE(CReportToolkit::SaveReportFormatFile(project.get()));
    ASSERT_TRUE(CPrjInfoToolkit::SaveCalcConfigFile(project.get()));
    ASSERT_TRUE(CPrjInfoToolkit::SaveThumbNailConfigFile(project.get(), &settings));
    // Writing again replaces, never duplicates.
    ASSERT_TRUE(CReportToolkit::SaveReportFormatFile(project.get()));
    IDataEntries* entries = project->GetDataEntries();
    EXPECT_EQ(entries->GetCount(), 3);

    auto text = [&](const wchar_t* name) {
        tessel::access::CXmlDocument document;
        tessel::access::CXmlElement root = document.CreateRoot(L"Entry");
        entries->Find(name)->WriteToElement(root);
        return document.SaveToString();
    };
    EXPECT_NE(text(L"XMLDATA_报表格式").find(L"ReportSet=\"线路专业招标控制价报表\""), std::wstring::npos);
    EXPECT_NE(text(L"XMLDATA_计算配置").find(L"Name=\"小数位数\" Value=\"2\""), std::wstring::npos);
    EXPECT_NE(text(L"XMLDATA_缩略信息").find(L"Name=\"新建工程阶段\" Value=\"招标控制价\""), std::wstring::npos);
    EXPECT_FALSE(CReportToolkit::SaveReportFormatFile(nullptr));
}

} // namespace
