#include "WizardTestSupport.h"

#include "TitleBanner.h"
#include "check/CCheckDZBSProjectFile.h"
#include "corvid/UiDriver.h"
#include "rcp/dialogs/ModuleDialog.h"
#include "vemo/common/FileMonopolize.h"

#include <QStringList>

#include <sys/stat.h>

namespace {

using namespace wizardtest;

class ProjectFileCheck : public qxtest::GuiTest {
protected:
    Installation install;
    std::string file = install.root.file("bills/bill.xmd");
    std::wstring path = Host(file);

    std::wstring Check(const std::wstring& profession = L"变电", const std::wstring& nature = L"")
    {
        CCheckDZBSProjectFile checker(nature, profession, L"");
        std::wstring error;
        const bool ok = checker.CheckProjectFile(path, error);
        EXPECT_EQ(ok, error.empty()) << "a refusal always says why";
        EXPECT_TRUE(install.Files("ShareData").empty()) << "the working copy is gone";
        return error;
    }
};

TEST_F(ProjectFileCheck, RefusesWithTheMessageOfTheFirstFailingCheck)
{
    struct Row {
        const char* name;
        ProjectFields fields;
        std::wstring profession;
        std::wstring nature;
        std::wstring message;
    };
    ProjectFields newer;
    newer.version = L"1999.0.0";
    newer.projectType = L"招标控制价";
    newer.profession = L"线路";
    newer.nature = L"检修工程";
    ProjectFields repair;
    repair.nature = L"检修工程";
    ProjectFields tender;
    tender.projectType = L"招标控制价";
    ProjectFields nuclear;
    nuclear.profession = L"核电";
    ProjectFields older;
    older.version = L"0.1";
    const Row rows[] = {
        {"accepted", {}, L"变电", L"", L""},
        {"older version", older, L"变电", L"", L""},
        {"nature matches", repair, L"变电", L"检修工程", L""},
        {"newer version first", newer, L"变电", L"", L"不能导入高于当前软件版本号的工程量清单，请重新选择！"},
        {"nature differs", repair, L"变电", L"", L"您所选择的工程错误，请重新选择！"},
        {"nature missing", {}, L"变电", L"检修工程", L"您所选择的工程错误，请重新选择！"},
        {"not a bill of quantities", tender, L"变电", L"", L"不允许导入非工程量清单的工程，请重新导入正确的工程！"},
        {"substation to line", {}, L"线路", L"", L"您选择的工程为：变电专业，请重新选择线路专业工程！"},
        {"code 3 to line", nuclear, L"线路", L"", L"您选择的工程为：，请重新选择线路专业工程！"},
        {"unknown expected profession", {}, L"通信", L"", L"您选择的工程为：变电专业，请重新选择未知专业类型工程！"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SaveProject(file, row.fields);
        const std::string before = qxtest::ReadFile(file);
        EXPECT_EQ(Check(row.profession, row.nature), row.message);
        EXPECT_EQ(qxtest::ReadFile(file), before) << "the user's file is never changed";
    }
}

TEST_F(ProjectFileCheck, MissingInUseUnreadableAndUncopiableFiles)
{
    EXPECT_EQ(Check(), L"导入工程量清单文件不存在，请重新导入！");

    qxtest::WriteFile(file, "not a project");
    EXPECT_EQ(Check(), L"打开清单工程过程中发生失败。");

    SaveProject(file, {});
    {
        CFileMonopolize other;
        ASSERT_TRUE(other.reset(path));
        // With the share data folder unusable, a copy would fail: in use is refused first.
        ::rmdir((install.user + "/ShareData").c_str());
        qxtest::WriteFile(install.user + "/ShareData", "");
        EXPECT_EQ(Check(), L"您选择的文件正被占用，请先关闭任何可能占用该文件的程序后再导入！");
    }
    CCheckDZBSProjectFile checker(L"", L"变电", L"");
    std::wstring error;
    EXPECT_FALSE(checker.CheckProjectFile(path, error));
    EXPECT_EQ(error, L"拷贝临时文件时发生错误。");
}

TEST_F(ProjectFileCheck, AReadOnlyFileKeepsItsModeWhateverTheOutcome)
{
    struct Row {
        const char* name;
        std::wstring profession;
        bool held; // another program holds the file
        bool accepted;
    };
    const Row rows[] = {{"accepted", L"变电", false, true},
                        {"refused: another profession", L"线路", false, false},
                        {"refused: in use", L"变电", true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ::unlink(file.c_str());
        SaveProject(file, {});
        ::chmod(file.c_str(), 0444);
        CFileMonopolize other;
        if (row.held) {
            ASSERT_TRUE(other.reset(path));
        }
        EXPECT_EQ(Check(row.profession).empty(), row.accepted);
        struct stat st{};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u) << "the user's write protection stays";
    }
}

TEST_F(ProjectFileCheck, ProfessionTextsAndCodes)
{
    const std::pair<int, const wchar_t*> texts[] = {
        {0, L"线路专业"}, {1, L"变电专业"}, {2, L"发电专业"}, {-1, L"未知专业类型"}, {3, L""}, {7, L""}};
    for (const auto& [code, text] : texts)
        EXPECT_EQ(CCheckDZBSProjectFile::GetProfessionText(code), text) << code;
    const std::pair<const wchar_t*, int> codes[] = {{L"线路", 0}, {L"变电", 1}, {L"发电", 2}, {L"核电", 3}, {L"送电", -1}};
    for (const auto& [text, code] : codes)
        EXPECT_EQ(CCheckDZBSProjectFile::ProfessionCode(text), code);
}

// What a step saw of the password dialog.
struct PasswordWindow {
    std::wstring caption, bannerTitle, editText;
    std::vector<std::wstring> prompts;
    int templateId = 0;
};

corvid::UiDriver::Step Type(const std::wstring& text, PasswordWindow* seen = nullptr, int button = 1)
{
    return [=](corvid::ModalWindow& window) {
        if (window.templateId() != 125)
            return false;
        if (seen) {
            auto* widget = static_cast<QWidget*>(window.handle());
            seen->caption = window.title();
            seen->templateId = window.templateId();
            seen->editText = window.controlText(1030);
            if (auto* banner = widget->findChild<lintel::TitleBanner*>(QStringLiteral("lintel.banner"))) {
                banner->grab();
                seen->bannerTitle = banner->property("lintel.shownTitle").toString().toStdWString();
                for (const QString& line : banner->property("lintel.shownPrompts").toStringList())
                    seen->prompts.push_back(line.toStdWString());
            }
        }
        if (button == 1)
            window.setText(1030, text);
        return window.click(button);
    };
}

TEST_F(ProjectFileCheck, AReadOnlyPasswordIsAskedBeforeTheProjectPassword)
{
    ProjectFields both;
    both.readOnlyPassword = L"只读ro";
    both.projectPassword = L"pw";
    SaveProject(file, both);
    corvid::UiDriver driver;
    PasswordWindow seen;
    driver.then(Type(L"只读ro", &seen));
    EXPECT_EQ(Check(), L"");
    EXPECT_TRUE(driver.allDone());
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(driver.seen().size(), 1u) << "the project password is not asked then";
    EXPECT_EQ(seen.caption, L"工程密码");
    EXPECT_EQ(seen.bannerTitle, L"工程只读密码");
    EXPECT_EQ(seen.prompts, std::vector<std::wstring>{L"请输入工程只读密码。"});
}

TEST_F(ProjectFileCheck, AWrongPasswordKeepsTheDialogOpenUntilCancel)
{
    struct Row {
        const char* name;
        bool readOnly;
        std::wstring bannerTitle, message;
    };
    const Row rows[] = {{"project password", false, L"工程密码", L"请输入工程密码！"},
                        {"read-only password", true, L"工程只读密码", L"请输入工程只读密码！"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectFields fields;
        (row.readOnly ? fields.readOnlyPassword : fields.projectPassword) = L"Secret";
        SaveProject(file, fields);
        corvid::UiDriver driver;
        PasswordWindow first, again;
        std::wstring boxTitle, boxText;
        driver.then(Type(L"secret", &first))
            .answerMessageBox(rcp::dialogs::IDOK, &boxTitle, &boxText)
            .then(Type(L"", &again, 2));
        EXPECT_EQ(Check(), row.message);
        EXPECT_TRUE(driver.allDone());
        EXPECT_FALSE(driver.timedOut());
        EXPECT_EQ(first.caption, L"工程密码");
        EXPECT_EQ(first.bannerTitle, row.bannerTitle);
        EXPECT_EQ(boxTitle, row.bannerTitle);
        EXPECT_EQ(boxText, L"密码不正确，请重新输入！");
        EXPECT_EQ(again.templateId, 125) << "the dialog is still open after the warning";
        EXPECT_EQ(again.editText, L"secret") << "with the typed text";
    }
}

// The field takes exactly the longest password that can be set (counted in UTF-16 code
// units, as the field counts): what is typed beyond it never reaches the check.
TEST_F(ProjectFileCheck, TheLongestPasswordThatCanBeSetCanBeTypedAndNothingLonger)
{
    const std::wstring emoji(static_cast<std::size_t>(VemoProjectLib::MaxPasswordLength / 2), L'\U0001F600');
    const std::wstring plain(static_cast<std::size_t>(VemoProjectLib::MaxPasswordLength), L'密');
    for (const std::wstring& longest : {emoji, plain}) {
        ASSERT_NE(VemoProjectLib::BILLAPI_MakePasswordVerifier(longest), L"");
        EXPECT_EQ(VemoProjectLib::BILLAPI_MakePasswordVerifier(longest + L"x"), L"") << "one more cannot be set";
        ProjectFields fields;
        fields.readOnlyPassword = longest;
        SaveProject(file, fields);
        corvid::UiDriver driver;
        PasswordWindow seen;
        driver.then(Type(longest + L"x", &seen));
        EXPECT_EQ(Check(), L"") << "the field kept the password and dropped the rest";
        EXPECT_FALSE(driver.timedOut());
    }
}

TEST_F(ProjectFileCheck, TheRightProjectPasswordAcceptsAndNothingRevealsTheVerifier)
{
    ProjectFields fields;
    fields.projectPassword = L"pw";
    SaveProject(file, fields);
    qxtest::LogCapture log;
    corvid::UiDriver driver;
    PasswordWindow seen;
    driver.then(Type(L"pw", &seen));
    EXPECT_EQ(Check(), L"");
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(seen.bannerTitle, L"工程密码");
    EXPECT_EQ(seen.prompts, std::vector<std::wstring>{L"请输入工程密码。"});
    EXPECT_EQ(seen.editText, L"") << "the dialog opens empty";
    for (const std::wstring& line : log.lines())
        EXPECT_EQ(line.find(L"$argon2"), std::wstring::npos) << "no verifier in the log";
}

TEST_F(ProjectFileCheck, AVerifierAskingMoreThanTheCapsIsRefusedNeverComputed)
{
    ProjectFields fields;
    fields.readOnlyPassword = L"pw";
    SaveProject(file, fields);
    // The stored verifier rewritten to ask for 4 GiB and a thousand passes.
    std::string text = qxtest::ReadFile(file);
    const std::size_t m = text.find("m=");
    ASSERT_NE(m, std::string::npos) << text;
    const std::size_t end = text.find('$', m);
    text.replace(m, end - m, "m=4194304,t=1000,p=1");
    qxtest::WriteFile(file, text);

    corvid::UiDriver driver;
    std::wstring boxText;
    driver.then(Type(L"pw")).answerMessageBox(rcp::dialogs::IDOK, nullptr, &boxText).then(Type(L"", nullptr, 2));
    EXPECT_EQ(Check(), L"请输入工程只读密码！");
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(boxText, L"密码不正确，请重新输入！") << "the right password does not open a file asking that much";
}

} // namespace
