#include "WizardTestSupport.h"

#include "tessel/Xml.h"

namespace {

using namespace wizardtest;

class NewTBWizard : public qxtest::GuiTest {};

struct Buttons {
    bool back, finishShown, finishEnabled;
};

TEST_F(NewTBWizard, AnswersTheContainerByPageAndKeepsItsFixedSize)
{
    Installation install;
    ModuleHost host;
    WizardUnderTest w;
    corvid::WizardDialog dialog(w.wizard);
    ASSERT_TRUE(dialog.create());
    EXPECT_EQ(dialog.pageAreaSize(), (rcp::widgets::Size{523, 350}));
    EXPECT_FALSE(dialog.isResizable());

    struct Row {
        const char* page;
        bool visible, finish;
    };
    const Row rows[] = {{"first", false, false}, {"middle", true, false}, {"last", true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        EXPECT_EQ(w.wizard->setButtonVisiable(), row.visible);
        EXPECT_EQ(w.wizard->canFinish(), row.finish);
        EXPECT_EQ(w.wizard->needsFinishButton(), row.finish);
        EXPECT_EQ(dialog.buttonState(corvid::WizardButton::Back).visible, row.visible);
        EXPECT_EQ(dialog.buttonState(corvid::WizardButton::Finish).visible, row.finish);
        dialog.pressNext();
    }
    EXPECT_TRUE(w.wizard->performCancel());
}

TEST_F(NewTBWizard, PreparesTheTemplateFolderNamesAndProjectFilePath)
{
    Installation install;
    ModuleHost host;
    WizardUnderTest w(Variant::Combined, L"D:\\proj\\");
    w.settings().put(L"extension", L"ext");
    corvid::WizardDialog dialog(w.wizard);
    ASSERT_TRUE(dialog.create());

    const std::wstring pluginFolder = Host(install.home) + L"\\Template\\";
    EXPECT_EQ(w.settings().get(L"工程文件路径"), L"D:\\proj\\station.ext");
    EXPECT_EQ(w.settings().get(L"插件路径"), pluginFolder);
    EXPECT_EQ(w.settings().get(L"模板路径"), pluginFolder + L"工程模板\\变电工程\\");
    EXPECT_EQ(w.settings().get(L"模板名称"), L"标准[专业类型][项目类型]工程.xmd");
    EXPECT_EQ(w.settings().get(L"设置工程属性文件名称"), L"工程属性设置.xml");
    EXPECT_EQ(w.settings().get(L"专业类型"), L"变电");
    EXPECT_EQ(w.settings().get(L"用户工程目录"), Host(install.user) + L"\\projects\\");
    EXPECT_EQ(w.settings().get(L"插件名称"), L"变电");
}

TEST_F(NewTBWizard, ATemplateConfigurationWithoutItsElementsLeavesTheirKeysUnset)
{
    Installation install;
    install.WriteTemplate("工程模板配置文件.xml", "<Config><FileName/></Config>");
    ModuleHost host;
    WizardUnderTest w;
    corvid::WizardDialog dialog(w.wizard);
    ASSERT_TRUE(dialog.create());
    for (const wchar_t* key : {L"模板名称", L"设置工程属性文件名称", L"专业类型"})
        EXPECT_FALSE(w.settings().hasKey(key));
}

TEST_F(NewTBWizard, FinishHandsTheFieldListToTheCreationServiceAndRemembersImportFolders)
{
    Installation install;
    ModuleHost host;
    host.creation->answer = Host(install.user) + L"\\projects\\station.xmd";
    host.config->Set(L"导入工程量清单新建投标报价文件路径", L"\\old\\");
    WizardUnderTest w;
    corvid::WizardDialog dialog(w.wizard);
    dialog.show();
    w.settings().put(L"清单规范", L"2014版");
    w.settings().put(L"导入工程量清单新建招标控制价文件路径", L"C:\\data\\bill.ext");
    w.settings().put(L"导入工程量清单新建投标报价文件路径", L"bill.ext");
    dialog.pressNext();
    dialog.pressNext();
    ASSERT_TRUE(dialog.pressFinish());

    ASSERT_EQ(host.creation->requests.size(), 1u);
    tessel::access::CXmlDocument request;
    ASSERT_TRUE(request.LoadString(host.creation->requests[0]));
    auto root = request.GetElementRoot();
    EXPECT_EQ(root.GetElementName(), L"NewProjectInfo");
    const auto items = root.GetChildElements();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].GetElementName(), L"Item");
    EXPECT_EQ(items[0].GetAttribute(L"名称"), L"清单规范");
    EXPECT_EQ(items[0].GetAttribute(L"值"), L"2014版");
    EXPECT_EQ(items[1].GetAttribute(L"名称"), L"电压等级");
    EXPECT_TRUE(items[1].HasAttribute(L"值"));
    EXPECT_EQ(items[1].GetAttribute(L"值"), L"");

    EXPECT_TRUE(dialog.isFinished());
    EXPECT_EQ(host.config->Get(L"导入工程量清单新建招标控制价文件路径"), L"C:\\data\\");
    EXPECT_EQ(host.config->Get(L"导入工程量清单新建投标报价文件路径"), L"\\old\\") << "no separator: not remembered";
}

TEST_F(NewTBWizard, WithoutFieldConfigurationTheRequestHasNoItems)
{
    Installation install;
    ::unlink((install.home + "/Template/工程模板/变电工程/新建工程字段配置.xml").c_str());
    ModuleHost host;
    WizardUnderTest w;
    corvid::WizardDialog dialog(w.wizard);
    ASSERT_TRUE(dialog.create());
    tessel::access::CXmlDocument request;
    ASSERT_TRUE(request.LoadString(w.wizard->BuildProjectInfoList()));
    EXPECT_EQ(request.GetElementRoot().GetElementName(), L"NewProjectInfo");
    EXPECT_EQ(request.GetElementRoot().GetChildElementCount(), 0u);
}

TEST_F(NewTBWizard, AFailedCreationShowsTheWizardAgainWhereTheUserLeftIt)
{
    Installation install;
    ModuleHost host;
    struct Row {
        const char* name;
        std::wstring answer;
        bool makeFile;
    };
    const Row rows[] = {{"empty path", L"", false},
                        {"no file at the path", Host(install.user) + L"\\projects\\none.xmd", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.creation->answer = row.answer;
        host.creation->makeFile = row.makeFile;
        WizardUnderTest w;
        w.settings().put(L"导入工程量清单新建招标控制价文件路径", L"C:\\data\\bill.ext");
        corvid::WizardDialog dialog(w.wizard);
        dialog.show();
        dialog.pressNext();
        dialog.pressNext();
        w.settings().put(L"清单规范", L"2017版");
        ASSERT_TRUE(dialog.pressFinish());
        EXPECT_TRUE(dialog.isOpen());
        EXPECT_FALSE(dialog.isFinished());
        EXPECT_EQ(dialog.currentPage(), w.finishPage.get());
        EXPECT_EQ(w.settings().get(L"清单规范"), L"2017版");
        EXPECT_EQ(host.config->Get(L"导入工程量清单新建招标控制价文件路径"), L"");
    }
}

} // namespace
