// The key information pages and the finish page, driven in the real wizard container.

#include "WizardTestSupport.h"

#include "common/Keys.h"
#include "corvid/UiDriver.h"
#include "corvid/WizardDriver.h"
#include "qxservices/MainModuleService.h"
#include "qxservices/TemplateConfigService.h"
#include "services/IMainModuleService.h"
#include "services/ITemplateConfigService.h"
#include "tessel/Xml.h"
#include "vemo/toolkit/CommonToolkit.h"
#include "wizard/CCreateFinishPage.h"
#include "wizard/CSetFDKeyInfoPage.h"
#include "wizard/CSetGWKeyInfoPage.h"
#include "wizard/CSetXZKeyInfoPage.h"
#include "wizard/KeyInfoSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <functional>

namespace {

using namespace wizardtest;
using qxservices::CTemplateConfigService;
using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;
using Strings = std::vector<std::wstring>;

// Answers the location lookup with a fixed text and records its conditions, and the
// plateau provinces with its own.
class FakeTemplateConfig : public Bill_Rcp::Service_Rcp::ITemplateConfigService {
public:
    std::wstring answer = L"北京,天津,河北";
    std::wstring plateau = L"河北";
    // The conditions of the location lookups.
    std::vector<Bill_Rcp::Service_Rcp::ConditionMap> asked;

    bool FindFormula(const std::wstring& code, const std::wstring&, Bill_Rcp::Service_Rcp::ConditionMap& conditions,
                     std::wstring& value, std::wstring&) override
    {
        if (code == L"高原地区") {
            value = plateau;
            return true;
        }
        if (code != L"工程所在地")
            return false;
        asked.push_back(conditions);
        value = answer;
        if (conditions.count(L"地区类型") && conditions[L"地区类型"] == L"II类")
            value = L"上海,江苏";
        return true;
    }
    bool FindSecondValue(const std::wstring&, const std::wstring&, Bill_Rcp::Service_Rcp::ConditionMap&,
                         std::wstring&) override
    {
        return false;
    }
    bool FindThirdValue(const std::wstring&, const std::wstring&, Bill_Rcp::Service_Rcp::ConditionMap&,
                        std::wstring&) override
    {
        return false;
    }
};

// Drops every edition but the first for "线路" and adds one for "变电".
class FakeMainModule : public Bill_Rcp::Service_Rcp::IMainModuleService {
public:
    void AdjustChoiceList(std::vector<std::wstring>& choices, const std::wstring& profession) override
    {
        if (profession == L"线路" && !choices.empty())
            choices.resize(1);
        else
            choices.push_back(L"2013版");
    }
};

QComboBox* ComboOf(rcp::Interface::IWizardPage& page, int id)
{
    QWidget* root = qxtest::WidgetOf(page.getControl());
    if (!root)
        return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->property("qx.id").toInt() == id)
            return qobject_cast<QComboBox*>(w);
    return nullptr;
}

QWidget* ControlOf(rcp::Interface::IWizardPage& page, int id)
{
    QWidget* root = qxtest::WidgetOf(page.getControl());
    if (!root)
        return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->property("qx.id").toInt() == id)
            return w;
    return nullptr;
}

Strings Items(QComboBox* combo)
{
    Strings items;
    for (int i = 0; combo && i < combo->count(); ++i)
        items.push_back(combo->itemText(i).toStdWString());
    return items;
}

std::wstring Shown(QComboBox* combo)
{
    return combo ? combo->currentText().toStdWString() : L"<none>";
}

// Picks an item as a user would, reporting the selection to the listeners.
void Pick(QComboBox* combo, const std::wstring& item)
{
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(QString::fromStdWString(item));
    ASSERT_GE(index, 0) << tessel::path::ToPosix(item);
    corvid::WizardDriver::pick(combo, index);
}

// A wizard: a plain first page, the key information page under test and the finish page.
template <class KeyPage>
struct KeyRun {
    Installation install;
    ModuleHost host;
    std::shared_ptr<FakeTemplateConfig> locations = std::make_shared<FakeTemplateConfig>();
    std::shared_ptr<CNewTBWizard> wizard = std::make_shared<CNewTBWizard>();
    std::shared_ptr<PlainPage> first = std::make_shared<PlainPage>(L"type");
    std::shared_ptr<KeyPage> page = std::make_shared<KeyPage>();
    std::shared_ptr<CCreateFinishPage> finish = std::make_shared<CCreateFinishPage>();
    std::unique_ptr<corvid::WizardDialog> dialog;

    explicit KeyRun(const std::wstring& profession = L"变电", const std::wstring& stage = L"招标控制价")
    {
        host.context.registerService(L"QD_配置模板服务", locations, sof::framework::Properties());
        host.context.registerService(keys::MainModuleServiceName, std::make_shared<FakeMainModule>(),
                                     sof::framework::Properties());
        // The wizard takes the profession from the template folder's configuration.
        install.WriteTemplate("工程模板配置文件.xml",
                              "<Config><FileOptions><Option 专业类型=\"" + tessel::path::ToPosix(profession) +
                                  "\"/></FileOptions></Config>");
        wizard->addPage(first);
        wizard->addPage(page);
        wizard->addPage(finish);
        auto& s = settings();
        s.put(L"插件名称", L"变电");
        s.put(L"TemplatePath", L"变电工程\\");
        s.put(L"专业类型", profession);
        s.put(L"新建工程阶段", stage);
        s.put(L"2014版清单规范工程类别", Strings{L"变电站工程", L"换流站工程", L"通信站工程", L"接地极极址工程", L"架空输电线路工程"});
        s.put(L"工程类别", Strings{L"架空输电线路工程", L"电缆输电线路工程", L"通信线路工程"});
        s.put(L"电压等级", Strings{L"110kV", L"220kV", L"500kV"});
        s.put(L"换流站工程电压等级", Strings{L"±500kV", L"±800kV"});
        s.put(L"架空输电线路工程电压等级", Strings{L"220kV", L"750kV"});
        s.put(L"2014版清单规范组价方式", Strings{L"综合单价", L"全费用综合单价"});
        s.put(L"2014版清单规范计税方式", Strings{L"增值税"});
        s.put(L"组价方式", Strings{L"综合单价"});
        s.put(L"计税方式", Strings{L"增值税", L"营业税"});
        s.put(L"地区类型", Strings{L"I类", L"II类"});
        s.put(L"变电站工程性质", Strings{L"新建", L"扩建", L"改造"});
        s.put(L"工程性质", Strings{L"新建", L"改造"});
        s.put(L"甲供材料计入综合单价", Strings{L"是", L"否"});
        s.put(L"甲供材料是否计取税金", Strings{L"招标方", L"投标方"});
        s.put(L"海拔高度", Strings{L"2000m以下", L"2000m~3000m"});
        s.put(L"清单规范", Strings{L"2014版"});
        // The tax list has one item: remembered, it is chosen; so is the altitude of page 220.
        Remember(L"计税方式", L"增值税");
        Remember(L"海拔高度", L"2000m以下");
    }
    ~KeyRun() { dialog.reset(); }

    rcp::wizard::DialogSettings& settings() { return *wizard->getDialogSettings(); }
    void Remember(const std::wstring& key, const std::wstring& value)
    {
        host.config->Set(settings().get(L"专业类型") + key, value);
    }
    // Opens the wizard and goes to the page under test.
    void Open()
    {
        dialog = std::make_unique<corvid::WizardDialog>(wizard);
        dialog->show();
        ASSERT_TRUE(dialog->pressNext());
        ASSERT_EQ(dialog->currentPage(), page.get());
    }
    QComboBox* Combo(int id) { return ComboOf(*page, id); }
    // Presses Next, answering a message box; its text, "" when none.
    std::wstring Next(std::wstring* title = nullptr)
    {
        corvid::UiDriver driver(5000);
        std::wstring text;
        driver.answerMessageBox(rcp::widgets::OK, title, &text);
        dialog->pressNext();
        return text;
    }
    std::wstring Remembered(const std::wstring& key) { return host.config->Get(settings().get(L"专业类型") + key); }
};

using GWRun = KeyRun<CSetGWKeyInfoPage>;
using XZRun = KeyRun<CSetXZKeyInfoPage>;

class KeyInfoPages : public qxtest::GuiTest {};

TEST_F(KeyInfoPages, FillsTheListsSelectsRememberedValuesAndWritesAndRemembersThem)
{
    GWRun run;
    run.Remember(L"工程类别", L"变电站工程");
    run.Remember(L"电压等级", L"220kV");
    run.Remember(L"地区类型", L"I类");
    run.Remember(L"工程所在地", L"天津");
    run.Remember(L"组价方式", L"全费用综合单价");
    run.Remember(L"工程改造性质", L"扩建");
    run.Remember(L"甲供材料计入综合单价", L"不在列表");
    run.Open();
    EXPECT_EQ(run.dialog->windowTitle(), L"新建工程——设置工程基本信息");
    EXPECT_EQ(Items(run.Combo(1037)), (Strings{L"变电站工程", L"换流站工程", L"通信站工程", L"接地极极址工程", L"架空输电线路工程"}))
        << "the 2014 list of the 变电 profession";
    EXPECT_EQ(Shown(run.Combo(1037)), L"变电站工程");
    EXPECT_EQ(Shown(run.Combo(1038)), L"220kV");
    EXPECT_EQ(Items(run.Combo(1042)), (Strings{L"新建", L"扩建", L"改造"}));
    EXPECT_EQ(Shown(run.Combo(1042)), L"扩建");
    EXPECT_EQ(Items(run.Combo(1045)), (Strings{L"北京", L"天津", L"河北"}));
    EXPECT_EQ(Shown(run.Combo(1045)), L"天津");
    EXPECT_EQ(Shown(run.Combo(1044)), L"全费用综合单价");
    EXPECT_EQ(Shown(run.Combo(1041)), L"") << "a remembered value not in the list leaves the combo empty";
    ASSERT_FALSE(run.locations->asked.empty());
    auto& asked = run.locations->asked.back();
    EXPECT_EQ(asked[L"地区类型"], L"I类");
    EXPECT_EQ(asked[L"插件名称"], L"变电");
    EXPECT_NE(asked[L"配置文件路径"].find(L"Template\\工程方案模板\\费率配置\\调差系数文件配置.xmd"), std::wstring::npos);
    EXPECT_EQ(run.Combo(1044)->toolTip().toStdWString(), L"综合单价：由人材机费用及其价差、管理费、利润组成；全费用综合单价：由直接费、间接费、利润、税金组成。");

    std::wstring title;
    EXPECT_EQ(run.Next(&title), L"新建工程的必要信息不完整，请补充完整！请选择“甲供材料计入综合单价”。");
    EXPECT_EQ(title, L"新建工程");
    EXPECT_EQ(run.dialog->currentPage(), run.page.get()) << "the owner-supplied material is required";
    EXPECT_EQ(run.Combo(1041)->window()->focusWidget(), run.Combo(1041)) << "the list named has the keyboard";
    EXPECT_EQ(run.Remembered(L"工程类别"), L"变电站工程") << "nothing remembered on a refused Next";
    EXPECT_EQ(run.host.config->Get(L"变电新建工程阶段"), L"");

    Pick(run.Combo(1041), L"否");
    EXPECT_EQ(run.Next(), L"");
    ASSERT_EQ(run.dialog->currentPage(), run.finish.get());
    const std::pair<const wchar_t*, const wchar_t*> written[] = {
        {L"清单规范", L"2014版"}, {L"工程类别", L"变电站工程"}, {L"电压等级", L"220kV"}, {L"地区类型", L"I类"},
        {L"工程所在地", L"天津"}, {L"组价方式", L"全费用综合单价"}, {L"计税方式", L"增值税"},
        {L"工程改造性质", L"扩建"}, {L"甲供材料是否计取税金", L"招标方"}, {L"甲供材料计入综合单价", L"否"}};
    for (const auto& [key, value] : written) {
        EXPECT_EQ(run.settings().get(key), value) << tessel::path::ToPosix(key);
        EXPECT_EQ(run.Remembered(key), value) << tessel::path::ToPosix(key);
    }
    EXPECT_EQ(run.host.config->Get(L"变电新建工程阶段"), L"招标控制价");
}

TEST_F(KeyInfoPages, LineProfessionBuildsTemplate334WithAHiddenDisabledEmptyNature)
{
    GWRun run(L"线路");
    run.Remember(L"工程类别", L"架空输电线路工程");
    run.Remember(L"电压等级", L"750kV");
    run.Remember(L"地区类型", L"I类");
    run.Remember(L"工程所在地", L"北京");
    run.Remember(L"组价方式", L"综合单价");
    run.Remember(L"工程改造性质", L"新建");
    run.Remember(L"甲供材料计入综合单价", L"是");
    run.Open();
    QComboBox* nature = run.Combo(1042);
    ASSERT_NE(nature, nullptr);
    EXPECT_TRUE(nature->isHidden());
    EXPECT_FALSE(nature->isEnabled());
    EXPECT_EQ(nature->count(), 0);
    EXPECT_EQ(Items(run.Combo(1037)), (Strings{L"架空输电线路工程", L"电缆输电线路工程", L"通信线路工程"}));
    EXPECT_EQ(Items(run.Combo(1038)), (Strings{L"220kV", L"750kV"}));
    EXPECT_EQ(run.Next(), L"") << "the disabled nature is not required";
    EXPECT_EQ(run.dialog->currentPage(), run.finish.get());
    EXPECT_EQ(run.settings().get(L"工程改造性质"), L"");
}

TEST_F(KeyInfoPages, GroundElectrodeEmptiesAndDisablesTheVoltageAndAllowsGoingOn)
{
    GWRun run;
    for (const auto& [key, value] : {std::pair{L"工程类别", L"接地极极址工程"}, {L"电压等级", L"220kV"},
                                     {L"地区类型", L"I类"}, {L"工程所在地", L"北京"}, {L"组价方式", L"综合单价"},
                                     {L"工程改造性质", L"新建"}, {L"甲供材料计入综合单价", L"是"}})
        run.Remember(key, value);
    run.Open();
    EXPECT_FALSE(run.Combo(1038)->isEnabled());
    EXPECT_EQ(run.Combo(1038)->count(), 0);
    EXPECT_EQ(run.Next(), L"");
    EXPECT_EQ(run.dialog->currentPage(), run.finish.get());
    EXPECT_TRUE(run.settings().hasKey(L"电压等级"));
    EXPECT_EQ(run.settings().get(L"电压等级"), L"");
}

TEST_F(KeyInfoPages, ChangingTheItemDivisionKeepsTheVoltageOnlyWhenTheNewListHasIt)
{
    struct Row {
        const wchar_t* from;
        const wchar_t* voltage;
        const wchar_t* to;
        Strings list;
        const wchar_t* kept;
        bool natureEnabled;
    };
    const Row rows[] = {
        {L"换流站工程", L"±500kV", L"架空输电线路工程", {L"220kV", L"750kV"}, L"", true},
        {L"变电站工程", L"220kV", L"架空输电线路工程", {L"220kV", L"750kV"}, L"220kV", true},
        {L"架空输电线路工程", L"750kV", L"接地极极址工程", {}, L"", true},
        {L"接地极极址工程", L"", L"变电站工程", {L"110kV", L"220kV", L"500kV"}, L"", true},
        {L"变电站工程", L"110kV", L"通信站工程", {L"110kV", L"220kV", L"500kV"}, L"110kV", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(tessel::path::ToPosix(std::wstring(row.from) + L" -> " + row.to));
        GWRun run;
        run.Remember(L"工程类别", row.from);
        run.Remember(L"电压等级", row.voltage);
        run.Remember(L"工程改造性质", L"新建");
        run.Open();
        Pick(run.Combo(1037), row.to);
        EXPECT_EQ(Items(run.Combo(1038)), row.list);
        EXPECT_EQ(Shown(run.Combo(1038)), row.kept);
        EXPECT_EQ(run.Combo(1038)->isEnabled(), !row.list.empty());
        EXPECT_EQ(run.Combo(1042)->isEnabled(), row.natureEnabled);
        EXPECT_EQ(Shown(run.Combo(1042)), row.natureEnabled ? L"新建" : L"");
    }
}

TEST_F(KeyInfoPages, ChangingTheRegionRebuildsTheLocationsWithoutSelection)
{
    GWRun run;
    run.Remember(L"地区类型", L"I类");
    run.Remember(L"工程所在地", L"北京");
    run.Open();
    EXPECT_EQ(Shown(run.Combo(1045)), L"北京");
    Pick(run.Combo(1039), L"II类");
    EXPECT_EQ(Items(run.Combo(1045)), (Strings{L"上海", L"江苏"}));
    EXPECT_EQ(Shown(run.Combo(1045)), L"");
}

TEST_F(KeyInfoPages, ImportedValuesAreShownDisabledAndLocationAndOwnerStayEditable)
{
    GWRun run(L"变电", L"工程量清单导招标");
    run.Remember(L"工程类别", L"换流站工程"); // not restored for an import stage
    run.settings().put(L"工程类别", L"变电站工程");
    run.settings().put(L"电压等级", L"500kV");
    run.settings().put(L"地区类型", L"I类");
    run.settings().put(L"组价方式", L"综合单价");
    run.settings().put(L"工程改造性质", L"改造");
    run.Open();
    EXPECT_EQ(Shown(run.Combo(1037)), L"变电站工程");
    EXPECT_EQ(Shown(run.Combo(1038)), L"500kV");
    EXPECT_EQ(Shown(run.Combo(1042)), L"改造");
    for (int id : {1037, 1038, 1039, 1044})
        EXPECT_FALSE(run.Combo(id)->isEnabled()) << id;
    EXPECT_TRUE(run.Combo(1042)->isEnabled()) << "the nature follows the profession in the end";
    for (int id : {1045, 1041})
        EXPECT_TRUE(run.Combo(id)->isEnabled()) << id;

    // Back to a non-import stage with a one-item pricing list: it stays disabled.
    ASSERT_TRUE(run.dialog->pressBack());
    run.settings().put(L"新建工程阶段", L"招标控制价");
    run.settings().put(L"2014版清单规范组价方式", Strings{L"综合单价"});
    ASSERT_TRUE(run.dialog->pressNext());
    EXPECT_FALSE(run.Combo(1044)->isEnabled());
    EXPECT_TRUE(run.Combo(1037)->isEnabled());
    ASSERT_TRUE(run.dialog->pressBack());
    run.settings().put(L"2014版清单规范组价方式", Strings{L"综合单价", L"全费用综合单价"});
    ASSERT_TRUE(run.dialog->pressNext());
    EXPECT_TRUE(run.Combo(1044)->isEnabled());
}

TEST_F(KeyInfoPages, TheOwnerSuppliedRowFollowsStageNatureAndProfession)
{
    struct Row {
        const wchar_t* profession;
        const wchar_t* stage;
        const wchar_t* nature;
        bool shown;
    };
    const Row rows[] = {
        {L"变电", L"工程量清单", L"", false},
        {L"变电", L"招标控制价", L"检修工程", true},
        {L"线路", L"招标控制价", L"检修工程", false},
        {L"线路", L"投标报价", L"", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(tessel::path::ToPosix(std::wstring(row.profession) + row.stage + row.nature));
        GWRun run(row.profession, row.stage);
        run.settings().put(L"工程性质", row.nature);
        run.Remember(L"甲供材料计入综合单价", L"是");
        run.Open();
        EXPECT_EQ(!run.Combo(1041)->isHidden(), row.shown);
        EXPECT_EQ(!ControlOf(*run.page, 1062)->isHidden(), row.shown);
        if (std::wstring(row.stage) == L"工程量清单") {
            ASSERT_TRUE(run.dialog->pressBack());
            EXPECT_TRUE(run.settings().hasKey(L"甲供材料计入综合单价"));
            EXPECT_EQ(run.settings().get(L"甲供材料计入综合单价"), L"");
            EXPECT_EQ(run.settings().get(L"甲供材料是否计取税金"), L"");
        }
    }
}

TEST_F(KeyInfoPages, TwoCommasGiveAnEmptyLocationAndWithoutTheServiceTheListIsEmpty)
{
    GWRun run;
    run.locations->answer = L"北京,,天津";
    run.Open();
    EXPECT_EQ(Items(run.Combo(1045)), (Strings{L"北京", L"", L"天津"}));
}

TEST_F(KeyInfoPages, BackWithEmptyCombosWritesEmptyValuesWithoutAMessage)
{
    GWRun run;
    run.settings().put(L"2014版清单规范工程类别", Strings{});
    run.Open();
    corvid::UiDriver driver(2000);
    std::wstring text;
    driver.answerMessageBox(rcp::widgets::OK, nullptr, &text);
    ASSERT_TRUE(run.dialog->pressBack());
    EXPECT_EQ(run.dialog->currentPage(), run.first.get());
    EXPECT_EQ(text, L"") << "no message on Back";
    EXPECT_TRUE(run.settings().hasKey(L"工程类别"));
    EXPECT_EQ(run.settings().get(L"工程类别"), L"");
    EXPECT_EQ(run.settings().get(L"清单规范"), L"2014版");
}

// No dead end: a list the page hides or cannot offer is not required, and a value an
// import brings that is empty or not one of the items opens the list for the user.

// The owner-supplied row is hidden for a repair project of another profession than 变电;
// with every shown list chosen the page goes on, and the hidden row hands over nothing.
TEST_F(KeyInfoPages, AHiddenOwnerSuppliedRowHoldsNothingBack)
{
    for (const wchar_t* profession : {L"线路", L"通信"}) {
        SCOPED_TRACE(tessel::path::ToPosix(profession));
        GWRun run(profession);
        run.settings().put(L"工程性质", L"检修工程");
        for (const auto& [key, value] : {std::pair{L"工程类别", L"架空输电线路工程"}, {L"电压等级", L"220kV"},
                                         {L"地区类型", L"I类"}, {L"工程所在地", L"北京"}, {L"组价方式", L"综合单价"},
                                         {L"甲供材料计入综合单价", L""}})
            run.Remember(key, value);
        run.Open();
        ASSERT_TRUE(run.Combo(1041)->isHidden());
        EXPECT_EQ(run.Next(), L"");
        EXPECT_EQ(run.dialog->currentPage(), run.finish.get()) << "the hidden row is not required";
        EXPECT_EQ(run.settings().get(L"甲供材料计入综合单价"), L"");
        EXPECT_EQ(run.settings().get(L"甲供材料是否计取税金"), L"");
    }
}

// The bill of quantities leaves the pricing method empty and names a tax method the
// template does not offer: both lists open, the page says so, Next names each in turn
// with what the bill said, and the user's choices are what the page hands over. The
// values the lists offer stay fixed.
TEST_F(KeyInfoPages, ImportedValuesTheListsDoNotOfferAreTheUsersToChoose)
{
    GWRun run(L"变电", L"工程量清单导招标");
    run.settings().put(L"2014版清单规范计税方式", Strings{L"增值税—一般计税法", L"增值税—简易计税法"});
    run.settings().put(L"工程量清单文件", L"D:\\清单\\a.xmd");
    for (const auto& [key, value] : {std::pair{L"工程类别", L"变电站工程"}, {L"电压等级", L"500kV"}, {L"地区类型", L"I类"},
                                     {L"组价方式", L""}, {L"计税方式", L"增值税"}, {L"工程改造性质", L"新建"},
                                     {L"工程所在地", L"北京"}})
        run.settings().put(key, value);
    run.Remember(L"甲供材料计入综合单价", L"否");
    run.Open();
    for (int id : {1037, 1038, 1039})
        EXPECT_FALSE(run.Combo(id)->isEnabled()) << id << ": the bill's value is offered";
    for (int id : {1044, 1046}) {
        EXPECT_TRUE(run.Combo(id)->isEnabled()) << id;
        EXPECT_EQ(Shown(run.Combo(id)), L"") << id;
    }
    EXPECT_EQ(run.page->getMessageType(), rcp::Interface::IMessageProvider::WARNING);
    EXPECT_EQ(run.page->getMessage(), L"导入的工程量清单没有“组价方式”；导入的工程量清单的“计税方式”为“增值税”，不在可选项中，请选择。");

    EXPECT_EQ(run.Next(), L"新建工程的必要信息不完整，请补充完整！请选择“组价方式”（导入的工程量清单没有“组价方式”）。");
    EXPECT_EQ(run.Combo(1044)->window()->focusWidget(), run.Combo(1044));
    Pick(run.Combo(1044), L"综合单价");
    EXPECT_EQ(run.Next(), L"新建工程的必要信息不完整，请补充完整！请选择“计税方式”"
                          L"（导入的工程量清单的“计税方式”为“增值税”，不在可选项中）。");
    Pick(run.Combo(1046), L"增值税—简易计税法");
    Pick(run.Combo(1065), L"2000m以下");

    // Back and Next again: the choices stay, and the page still names what the bill said.
    ASSERT_TRUE(run.dialog->pressBack());
    ASSERT_TRUE(run.dialog->pressNext());
    EXPECT_EQ(Shown(run.Combo(1044)), L"综合单价");
    EXPECT_EQ(Shown(run.Combo(1046)), L"增值税—简易计税法");
    EXPECT_NE(run.page->getMessage().find(L"“增值税”"), std::wstring::npos);
    EXPECT_EQ(run.Next(), L"");
    ASSERT_EQ(run.dialog->currentPage(), run.finish.get());
    EXPECT_EQ(run.settings().get(L"组价方式"), L"综合单价");
    EXPECT_EQ(run.settings().get(L"计税方式"), L"增值税—简易计税法");
    EXPECT_EQ(run.settings().get(L"电压等级"), L"500kV");
}

// A script that drives the page fills only the lists the user may leave to it: not the
// altitude of a plateau, not a list an import left to the user.
TEST_F(KeyInfoPages, AListOnlyTheUserChoosesIsLeftEmptyByTheDriver)
{
    GWRun run;
    run.Remember(L"海拔高度", L"");
    run.Remember(L"地区类型", L"I类");
    run.Open();
    corvid::WizardDriver driver(*run.dialog, run.settings());
    Pick(run.Combo(1045), L"天津");
    driver.chooseFirstWhereEmpty();
    EXPECT_EQ(Shown(run.Combo(1065)), L"2000m以下") << "天津 is no plateau: the first band";
    Pick(run.Combo(1045), L"河北");
    EXPECT_EQ(Shown(run.Combo(1065)), L"") << "the plain's band taken back on a plateau";
    EXPECT_TRUE(corvid::WizardDriver::isExplicitChoice(run.Combo(1065)));
    driver.chooseFirstWhereEmpty();
    EXPECT_EQ(Shown(run.Combo(1065)), L"");
    EXPECT_EQ(run.Next(), L"新建工程的必要信息不完整，请补充完整！请选择“海拔高度”。");
    Pick(run.Combo(1065), L"2000m~3000m");
    Pick(run.Combo(1045), L"北京");
    Pick(run.Combo(1045), L"河北");
    EXPECT_EQ(Shown(run.Combo(1065)), L"2000m~3000m") << "a band the user chose for a plateau stays";
}

// The line page has no altitude: a priced line on a plateau is priced at ≤2000m, and the
// finish page says so and points to the high-altitude entry. Its bill of quantities, and a
// line elsewhere, have nothing to say.
TEST_F(KeyInfoPages, TheFinishPageSaysAPlateauLineWithoutAltitudeIsPricedOnThePlain)
{
    const std::wstring warning = L"注意：工程所在地河北是高原地区，本工程没有选择海拔高度，按海拔≤2000m计价；"
                                 L"要按实际海拔计价，请用“新建高海拔线路清单计价工程”新建。";
    for (const auto& [stage, location, said] : {std::tuple{L"招标控制价", L"河北", true}, {L"工程量清单", L"河北", false},
                                                {L"投标报价", L"北京", false}}) {
        SCOPED_TRACE(tessel::path::ToPosix(std::wstring(stage) + location));
        GWRun run(L"线路", stage);
        run.install.WriteTemplate("新建工程字段配置.xml",
                                  "<Fields><Field name=\"工程所在地\" inFinishPage=\"true\"/></Fields>");
        for (const auto& [key, value] : {std::pair{L"工程类别", L"架空输电线路工程"}, {L"电压等级", L"220kV"},
                                         {L"地区类型", L"I类"}, {L"组价方式", L"综合单价"}, {L"甲供材料计入综合单价", L"否"}})
            run.Remember(key, value);
        run.Remember(L"工程所在地", location);
        run.Open();
        ASSERT_EQ(run.Next(), L"");
        ASSERT_EQ(run.dialog->currentPage(), run.finish.get());
        EXPECT_EQ(run.finish->GetSummary(),
                  L"工程所在地：" + std::wstring(location) + (said ? L"\r\n\r\n" + warning : std::wstring()));
        // The window says which page it shows (it used to keep the key page's title).
        EXPECT_EQ(run.dialog->windowTitle(), L"新建工程——完成");
        ASSERT_TRUE(run.dialog->pressBack());
        EXPECT_EQ(run.dialog->windowTitle(), L"新建工程——设置工程基本信息");
    }
}

// The generation page, on a crafted template: the unit classes of the plant type, the
// number typed and the capacity their product; a plant without unit classes types its
// capacity; a number that cannot be right is named where it stands.
struct FDRun : KeyRun<CSetFDKeyInfoPage> {
    FDRun(const std::wstring& stage = L"招标控制价") : KeyRun<CSetFDKeyInfoPage>(L"发电", stage)
    {
        auto& s = settings();
        s.put(L"工程类别", Strings{L"燃煤发电工程", L"风力发电工程", L"光伏发电工程"});
        s.put(L"燃煤发电工程本期单台容量", Strings{L"350", L"660"});
        s.put(L"风力发电工程本期单台容量", Strings{L"2.5", L"6.25"});
        s.put(L"本期台数", Strings{L"1", L"2"});
        s.put(L"光伏发电工程本期容量", Strings{L"50", L"100"});
        s.put(L"燃煤发电工程冷却方式", Strings{L"湿冷", L"直接空冷"});
        s.put(L"工程性质", Strings{L"新建", L"扩建"});
        for (const auto& [key, value] : {std::pair{L"地区类型", L"I类"}, {L"工程所在地", L"北京"}, {L"组价方式", L"综合单价"},
                                         {L"工程改造性质", L"新建"}, {L"甲供材料计入综合单价", L"否"}})
            Remember(key, value);
    }
};

TEST_F(KeyInfoPages, TheGenerationPageTakesThePlantsTypeAndUnits)
{
    FDRun run;
    run.Open();
    Pick(run.Combo(1037), L"燃煤发电工程");
    EXPECT_EQ(Items(run.Combo(1050)), (Strings{L"350", L"660"}));
    EXPECT_FALSE(run.Combo(1052)->isEnabled()) << "the capacity is the units'";
    Pick(run.Combo(1050), L"660");
    ASSERT_TRUE(corvid::WizardDriver::type(run.Combo(1051), L"3"));
    EXPECT_EQ(Shown(run.Combo(1052)), L"1980") << "shown as the number is typed";
    Pick(run.Combo(1053), L"直接空冷");
    EXPECT_EQ(run.Next(), L"");
    ASSERT_EQ(run.dialog->currentPage(), run.finish.get());
    for (const auto& [key, value] : {std::pair{L"工程类别", L"燃煤发电工程"}, {L"本期单台容量", L"660"}, {L"本期台数", L"3"},
                                     {L"本期容量", L"1980"}, {L"冷却方式", L"直接空冷"}, {L"工程改造性质", L"新建"},
                                     {L"计税方式", L"增值税"}, {L"海拔高度", L"2000m以下"}}) {
        EXPECT_EQ(run.settings().get(key), value) << tessel::path::ToPosix(key);
        EXPECT_EQ(run.Remembered(key), value) << tessel::path::ToPosix(key);
    }
    EXPECT_EQ(run.settings().get(L"电压等级"), L"") << "a plant has no voltage on this page";

    ASSERT_TRUE(run.dialog->pressBack());
    Pick(run.Combo(1037), L"风力发电工程");
    EXPECT_EQ(Items(run.Combo(1050)), (Strings{L"2.5", L"6.25"}));
    EXPECT_EQ(Shown(run.Combo(1050)), L"") << "660 is no wind turbine's class";
    EXPECT_FALSE(run.Combo(1053)->isEnabled()) << "no cooling for a wind farm";
    Pick(run.Combo(1050), L"6.25");
    EXPECT_EQ(Shown(run.Combo(1052)), L"18.75");
    ASSERT_TRUE(corvid::WizardDriver::type(run.Combo(1051), L" ３3 "));
    EXPECT_EQ(Shown(run.Combo(1052)), L"206.25") << "full-width digits and blanks are a number too";
    EXPECT_EQ(run.Next(), L"");
    EXPECT_EQ(run.settings().get(L"本期台数"), L"33");
    EXPECT_EQ(run.settings().get(L"冷却方式"), L"");

    ASSERT_TRUE(run.dialog->pressBack());
    Pick(run.Combo(1037), L"光伏发电工程");
    for (int id : {1050, 1051})
        EXPECT_FALSE(run.Combo(id)->isEnabled()) << id << ": a solar plant has no units";
    EXPECT_TRUE(run.Combo(1052)->isEnabled());
    const struct {
        const wchar_t* typed;
        const wchar_t* message;
    } capacities[] = {{L"", L"新建工程的必要信息不完整，请补充完整！请选择“本期容量”。"},
                      {L"0", L"本期容量应为大于 0、不超过 100000 的兆瓦数，最多三位小数（现为“0”），请重新填写。"},
                      {L"12.3456", L"本期容量应为大于 0、不超过 100000 的兆瓦数，最多三位小数（现为“12.3456”），请重新填写。"},
                      {L"1e3", L"本期容量应为大于 0、不超过 100000 的兆瓦数，最多三位小数（现为“1e3”），请重新填写。"},
                      {L"100000.5", L"本期容量应为大于 0、不超过 100000 的兆瓦数，最多三位小数（现为“100000.5”），请重新填写。"}};
    for (const auto& c : capacities) {
        corvid::WizardDriver::type(run.Combo(1052), c.typed);
        EXPECT_EQ(run.Next(), c.message) << tessel::path::ToPosix(c.typed);
        EXPECT_EQ(run.dialog->currentPage(), run.page.get());
    }
    corvid::WizardDriver::type(run.Combo(1052), L"20.5");
    EXPECT_EQ(run.Next(), L"");
    EXPECT_EQ(run.settings().get(L"本期容量"), L"20.5");
    EXPECT_EQ(run.settings().get(L"本期台数"), L"");
    EXPECT_EQ(run.settings().get(L"本期单台容量"), L"");
}

TEST_F(KeyInfoPages, AWrongNumberOfUnitsIsNamedWhereItStands)
{
    FDRun run;
    run.Remember(L"工程类别", L"燃煤发电工程");
    run.Remember(L"本期单台容量", L"350");
    run.Remember(L"冷却方式", L"湿冷");
    run.Open();
    for (const wchar_t* typed : {L"0", L"1000", L"2.5", L"-1", L"两"}) {
        corvid::WizardDriver::type(run.Combo(1051), typed);
        EXPECT_EQ(Shown(run.Combo(1052)), L"");
        EXPECT_EQ(run.Next(), L"本期台数应为 1 至 999 的整数（现为“" + std::wstring(typed) + L"”），请重新填写。");
        EXPECT_EQ(run.Combo(1051)->window()->focusWidget(), run.Combo(1051));
    }
}

// An imported bill whose unit class is not one of the plant type's: that list opens for
// the user's choice; the others are the bill's.
TEST_F(KeyInfoPages, TheGenerationPageOpensAnImportedUnitClassItDoesNotOffer)
{
    FDRun run(L"工程量清单导投标");
    run.settings().put(L"工程量清单文件", L"D:\\清单\\b.xmd");
    for (const auto& [key, value] : {std::pair{L"工程类别", L"燃煤发电工程"}, {L"本期单台容量", L"330"}, {L"本期台数", L"2"},
                                     {L"本期容量", L"660"}, {L"冷却方式", L"直接空冷"}, {L"组价方式", L"综合单价"},
                                     {L"计税方式", L"增值税"}, {L"地区类型", L"I类"}, {L"工程改造性质", L"新建"},
                                     {L"工程所在地", L"北京"}})
        run.settings().put(key, value);
    run.Open();
    for (int id : {1037, 1051, 1053, 1044, 1039})
        EXPECT_FALSE(run.Combo(id)->isEnabled()) << id;
    EXPECT_FALSE(run.Combo(1046)->isEnabled()) << "the fixture's tax list offers 增值税";
    EXPECT_TRUE(run.Combo(1050)->isEnabled());
    EXPECT_EQ(Shown(run.Combo(1052)), L"") << "no product without a unit class";
    EXPECT_EQ(run.Next(), L"新建工程的必要信息不完整，请补充完整！请选择“本期单台容量”"
                          L"（导入的工程量清单的“本期单台容量”为“330”，不在可选项中）。");
    Pick(run.Combo(1050), L"350");
    EXPECT_EQ(Shown(run.Combo(1052)), L"700");
    Pick(run.Combo(1065), L"2000m以下");
    EXPECT_EQ(run.Next(), L"");
    EXPECT_EQ(run.settings().get(L"本期单台容量"), L"350");
    EXPECT_EQ(run.settings().get(L"本期容量"), L"700");
}

// The page with altitude and tax choices.

void RememberXZ(XZRun& run)
{
    for (const auto& [key, value] : {std::pair{L"工程类别", L"架空输电线路工程"}, {L"电压等级", L"750kV"},
                                     {L"工程所在地", L"北京"}, {L"组价方式", L"综合单价"},
                                     {L"海拔高度", L"2000m~3000m"}, {L"甲供材料计入综合单价", L"是"}})
        run.Remember(key, value);
}

TEST_F(KeyInfoPages, AltitudePageFillsWritesAndRemembersWithoutTheNature)
{
    XZRun run;
    RememberXZ(run);
    run.Open();
    EXPECT_EQ(Shown(run.Combo(1063)), L"架空输电线路工程");
    EXPECT_EQ(Items(run.Combo(1064)), (Strings{L"220kV", L"750kV"}));
    EXPECT_EQ(Shown(run.Combo(1065)), L"2000m~3000m");
    EXPECT_EQ(run.page->getControl() != nullptr, true);
    ASSERT_FALSE(run.locations->asked.empty());
    EXPECT_EQ(run.locations->asked.back().count(L"地区类型"), 0u) << "no region type on this page";
    EXPECT_EQ(Items(run.Combo(1071)), (Strings{L"2014版", L"2013版"})) << "adjusted by the main module service";
    auto* warning = qobject_cast<QLabel*>(ControlOf(*run.page, 1049));
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(ControlOf(*run.page, 1071)->isHidden());
    EXPECT_FALSE(ControlOf(*run.page, 1046)->isHidden()) << "the tax method is a choice";
    EXPECT_TRUE(ControlOf(*run.page, 1066)->isHidden());

    Pick(run.Combo(1063), L"电缆输电线路工程");
    EXPECT_EQ(Items(run.Combo(1064)), (Strings{L"110kV", L"220kV", L"500kV"}));
    EXPECT_EQ(Shown(run.Combo(1064)), L"") << "750kV is not in the general list";
    Pick(run.Combo(1063), L"通信线路工程");
    EXPECT_EQ(Items(run.Combo(1064)), (Strings{L"220kV", L"750kV"}));
    Pick(run.Combo(1064), L"220kV");
    EXPECT_EQ(run.Next(), L"");
    ASSERT_EQ(run.dialog->currentPage(), run.finish.get());
    for (const auto& [key, value] : {std::pair{L"清单规范", L"2014版"}, {L"工程类别", L"通信线路工程"},
                                     {L"电压等级", L"220kV"}, {L"海拔高度", L"2000m~3000m"},
                                     {L"甲供材料是否计取税金", L"招标方"}, {L"计税方式", L"增值税"}}) {
        EXPECT_EQ(run.settings().get(key), value) << tessel::path::ToPosix(key);
        EXPECT_EQ(run.Remembered(key), value) << tessel::path::ToPosix(key);
    }
    EXPECT_FALSE(run.host.config->Entries().empty());
    for (const auto& entry : run.host.config->Entries())
        EXPECT_NE(entry.first, L"变电工程改造性质") << "this page does not remember the nature";
}

TEST_F(KeyInfoPages, AltitudePageRowsRequirementsAndStandardList)
{
    struct Row {
        const char* name;
        const wchar_t* profession;
        const wchar_t* stage;
        const wchar_t* nature;
        const wchar_t* altitude; // remembered altitude
        Strings voltages;
        bool rowsShown;
        bool goesOn;
    };
    const Row rows[] = {
        {"bill stage hides the rows, no altitude needed", L"变电", L"工程量清单", L"", L"", {L"220kV", L"750kV"}, false, true},
        {"repair with 变电 keeps the rows, altitude required", L"变电", L"招标控制价", L"检修工程", L"", {L"220kV", L"750kV"}, true, false},
        {"repair with 线路 hides them", L"线路", L"招标控制价", L"检修工程", L"", {L"220kV", L"750kV"}, false, true},
        {"an empty voltage list offers nothing and holds nothing back", L"变电", L"招标控制价", L"", L"2000m以下", {}, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XZRun run(row.profession, row.stage);
        run.settings().put(L"工程性质", row.nature);
        run.settings().put(L"架空输电线路工程电压等级", row.voltages);
        RememberXZ(run);
        run.Remember(L"海拔高度", row.altitude);
        run.Open();
        for (int id : {1012, 1065, 1070, 1067})
            EXPECT_EQ(!ControlOf(*run.page, id)->isHidden(), row.rowsShown) << id;
        EXPECT_EQ(run.Combo(1064)->isEnabled(), !row.voltages.empty());
        const std::wstring message = run.Next();
        EXPECT_EQ(message.empty(), row.goesOn) << tessel::path::ToPosix(message);
        EXPECT_EQ(run.dialog->currentPage() == run.finish.get(), row.goesOn);
        if (row.voltages.empty()) {
            EXPECT_EQ(run.settings().get(L"电压等级"), L"");
        }
        if (!row.rowsShown) {
            for (const wchar_t* key : {L"海拔高度", L"甲供材料是否计取税金", L"甲供材料计入综合单价"}) {
                EXPECT_TRUE(run.settings().hasKey(key));
                EXPECT_EQ(run.settings().get(key), L"") << tessel::path::ToPosix(key);
            }
        }
        if (std::wstring(row.profession) == L"线路") {
            EXPECT_EQ(Items(run.Combo(1071)), (Strings{L"2014版"}));
            EXPECT_FALSE(run.Combo(1071)->isEnabled()) << "one entry: selected and disabled";
            EXPECT_EQ(Shown(run.Combo(1071)), L"2014版");
        }
    }
}

// The host's own service: the page offers the edition list as the service leaves it.
TEST_F(KeyInfoPages, AltitudePageOffersTheEditionListTheHostsServiceAdjusted)
{
    XZRun run(L"线路");
    run.host.context.registerService(keys::MainModuleServiceName, std::make_shared<qxservices::MainModuleService>(),
                                     sof::framework::Properties());
    run.settings().put(L"清单规范", Strings{L"2017版", L" 2014版", L"2014版", L""});
    RememberXZ(run);
    run.Open();
    EXPECT_EQ(Items(run.Combo(1071)), (Strings{L"2014版"}));
    EXPECT_EQ(Shown(run.Combo(1071)), L"2014版");
    EXPECT_FALSE(run.Combo(1071)->isEnabled()) << "one entry: selected and disabled";
}

// The line entries of pages 334 and 219 share the profession 线路: each remembers only
// what it shows, so going from one to the other and back keeps the region type of 334
// and the altitude of 219. The user configuration goes from one wizard to the next as
// the host keeps it between them.
TEST_F(KeyInfoPages, TwoPagesOfOneProfessionKeepEachOthersRememberedChoices)
{
    using Picks = std::vector<std::pair<int, const wchar_t*>>;
    std::vector<std::pair<std::wstring, std::wstring>> kept;
    // Opens the page with what the wizards before remembered.
    auto open = [&kept](auto& run) {
        for (const auto& [key, value] : kept)
            run.host.config->Set(key, value);
        run.Open();
    };
    // Picks, goes on and finishes; keeps what is then remembered.
    auto finish = [&kept](auto& run, const Picks& picks) {
        for (const auto& [id, item] : picks)
            Pick(run.Combo(id), item);
        ASSERT_EQ(run.Next(), L"");
        ASSERT_EQ(run.dialog->currentPage(), run.finish.get());
        run.host.creation->answer = Host(run.install.user) + L"\\projects\\line.xmd";
        ASSERT_TRUE(run.dialog->pressFinish());
        kept = run.host.config->Entries();
    };
    {
        GWRun line(L"线路");
        open(line);
        finish(line, {{1037, L"架空输电线路工程"}, {1038, L"220kV"}, {1044, L"综合单价"}, {1039, L"II类"},
                      {1045, L"江苏"}, {1041, L"否"}});
        EXPECT_EQ(line.Remembered(L"地区类型"), L"II类");
    }
    {
        XZRun altitude(L"线路");
        open(altitude);
        finish(altitude, {{1063, L"架空输电线路工程"}, {1064, L"220kV"}, {1072, L"综合单价"}, {1045, L"北京"},
                          {1065, L"2000m~3000m"}, {1067, L"是"}});
        EXPECT_EQ(altitude.Remembered(L"海拔高度"), L"2000m~3000m");
        EXPECT_EQ(altitude.Remembered(L"地区类型"), L"II类") << "page 219 has no region type";
    }
    {
        GWRun line(L"线路");
        open(line);
        EXPECT_EQ(Shown(line.Combo(1039)), L"II类") << "the region type of the first run";
        EXPECT_EQ(Items(line.Combo(1045)), (Strings{L"上海", L"江苏"}));
        // Both pages remember the location: 219's 北京 is not among those of II类.
        finish(line, {{1045, L"江苏"}});
        EXPECT_EQ(line.Remembered(L"海拔高度"), L"2000m~3000m") << "page 334 has no altitude";
        EXPECT_EQ(line.Remembered(L"地区类型"), L"II类");
    }
}

// The finish page.

struct FinishRow {
    const char* name;
    const wchar_t* stage;
    const wchar_t* network;
    Strings written;
    Strings notWritten;
};

TEST_F(KeyInfoPages, RememberChoicesWritesWhatTheStageAndProjectKindAllow)
{
    const FinishRow rows[] = {
        {"bid import", L"工程量清单导投标", L"否",
         {L"变电新建工程阶段", L"新建工程路径", L"默认新建网络工程", L"变电海拔高度", L"变电甲供材料是否计取税金",
          L"变电甲供材料计入综合单价"},
         {L"变电清单规范", L"变电工程类别", L"变电冷却方式", L"变电工程改造性质"}},
        {"bill stage", L"工程量清单", L"否", {L"变电工程类别", L"变电冷却方式", L"新建工程路径"},
         {L"变电海拔高度", L"变电甲供材料计入综合单价", L"变电工程改造性质"}},
        {"network project", L"招标控制价", L"是", {L"变电工程类别", L"变电海拔高度", L"默认新建网络工程"},
         {L"新建工程路径"}},
    };
    for (const FinishRow& row : rows) {
        SCOPED_TRACE(row.name);
        Installation install;
        ModuleHost host;
        rcp::wizard::DialogSettings settings(L"test");
        settings.put(L"新建工程阶段", row.stage);
        settings.put(L"是否为网络工程", row.network);
        settings.put(L"工程文件路径", L"D:\\工程\\站\\a.xmd");
        settings.put(L"RealProPath", L"D:\\工程\\站\\");
        keyinfo::RememberChoices(settings, L"变电", false);
        auto has = [&host](const std::wstring& key) {
            for (const auto& entry : host.config->Entries())
                if (entry.first == key)
                    return true;
            return false;
        };
        for (const std::wstring& key : row.written)
            EXPECT_TRUE(has(key)) << tessel::path::ToPosix(key);
        for (const std::wstring& key : row.notWritten)
            EXPECT_FALSE(has(key)) << tessel::path::ToPosix(key);
        if (has(L"新建工程路径")) {
            EXPECT_EQ(host.config->Get(L"新建工程路径"), L"D:\\工程\\站\\");
        }
    }
}

TEST_F(KeyInfoPages, TheSummaryListsMarkedNonEmptyFieldsWithTheStageInTheEditionsWording)
{
    GWRun run;
    run.install.WriteTemplate("新建工程字段配置.xml",
                              "<Fields><Field name=\"工程名称\" inFinishPage=\"true\"/>"
                              "<Field name=\"新建工程阶段\" inFinishPage=\"true\"/>"
                              "<Field name=\"电压等级\" inFinishPage=\"True\"/>"
                              "<Field name=\"工程所在地\" inFinishPage=\"true\"/>"
                              "<Field name=\"地区类型\"/>"
                              "<Field name=\"组价方式\" inFinishPage=\"true\"/></Fields>");
    for (const auto& [key, value] : {std::pair{L"工程类别", L"变电站工程"}, {L"电压等级", L"220kV"},
                                     {L"地区类型", L"I类"}, {L"工程所在地", L"北京"}, {L"组价方式", L"综合单价"},
                                     {L"工程改造性质", L"新建"}, {L"甲供材料计入综合单价", L"是"}})
        run.Remember(key, value);
    run.settings().put(L"工程名称", L"");
    run.Open();
    ASSERT_EQ(run.Next(), L"");
    ASSERT_EQ(run.dialog->currentPage(), run.finish.get());
    const std::wstring stage = CCommonToolkit::ChangePrjPhaseTypeName(L"2014版", L"招标控制价");
    EXPECT_EQ(run.finish->GetSummary(), L"新建工程阶段：" + stage + L"\r\n工程所在地：北京\r\n组价方式：综合单价");
    EXPECT_EQ(run.dialog->bannerTitle(), L"  完成");
}


// The shipped products through their real pages, their real type page and the host's
// own services, for each stage: what the user picks on the entry's key information page is
// what the example request of that stage holds, key by key (the two paths, which depend on
// the machine, aside).
struct ShippedEntry {
    const wchar_t* plugin;
    const wchar_t* templatePath;
    std::vector<std::pair<int, std::wstring>> picks; // combo id, item
    std::vector<int> ownerAndAltitudeRows;           // hidden for a bill of quantities
    int altitude;                                    // the altitude combo, 0 without one
    std::string requestStem;
    std::wstring nature = L""; // the entry's "工程性质" setting in module/plugin.xml
};

template <class KeyPage>
void RunShippedEntry(const ShippedEntry& entry, const std::wstring& stage, const std::function<void(KeyPage&)>& check)
{
    SCOPED_TRACE(tessel::path::ToPosix(entry.templatePath + (L" " + stage)));
    const bool billOfQuantities = stage == L"工程量清单";
    qxtest::TempDir user;
    const std::string oldHome = corvid::HostPaths::Home();
    const std::string oldUser = corvid::HostPaths::User();
    corvid::HostPaths::Configure(qxtest::SourceDir() + "/product", user.file("user"));
    {
        ModuleHost host;
        CTemplateConfigService::Options options;
        options.home = [] { return corvid::HostPaths::Home(); };
        host.context.registerService(L"QD_配置模板服务", std::make_shared<CTemplateConfigService>(std::move(options)),
                                     sof::framework::Properties());
        host.context.registerService(keys::MainModuleServiceName, std::make_shared<qxservices::MainModuleService>(),
                                     sof::framework::Properties());
        host.config->Set(entry.plugin + (L"新建工程阶段" + std::wstring()), stage);
        host.creation->answer = Host(user.file("user")) + L"\\projects\\line.xmd";
        auto wizard = std::make_shared<CNewTBWizard>();
        auto page = std::make_shared<KeyPage>();
        auto finish = std::make_shared<CCreateFinishPage>();
        wizard->addPage(std::make_shared<CSelectPrjTypePage>());
        wizard->addPage(page);
        wizard->addPage(finish);
        auto& s = *wizard->getDialogSettings();
        s.put(L"插件名称", entry.plugin);
        s.put(L"TemplatePath", entry.templatePath);
        s.put(L"extension", L"xmd");
        s.put(L"工程性质", entry.nature);
        corvid::PutNewProjectValues(s, {L"line", Host(user.file("user")) + L"\\projects\\", false});
        corvid::WizardDialog dialog(wizard);
        dialog.show();
        ASSERT_TRUE(dialog.pressNext());
        ASSERT_EQ(dialog.currentPage(), page.get());
        ASSERT_EQ(s.get(L"新建工程阶段"), stage);
        for (int id : entry.ownerAndAltitudeRows) {
            ASSERT_NE(ControlOf(*page, id), nullptr) << id;
            EXPECT_EQ(ControlOf(*page, id)->isHidden(), billOfQuantities) << id;
        }
        check(*page);
        auto next = [&dialog] {
            corvid::UiDriver driver(5000);
            std::wstring message;
            driver.answerMessageBox(rcp::widgets::OK, nullptr, &message);
            dialog.pressNext();
            return message;
        };
        for (const auto& [id, item] : entry.picks)
            if (id != entry.altitude && !ComboOf(*page, id)->isHidden())
                Pick(ComboOf(*page, id), item);
        if (entry.altitude && !billOfQuantities) {
            EXPECT_EQ(next(), L"新建工程的必要信息不完整，请补充完整！请选择“海拔高度”。") << "the altitude is required";
            ASSERT_EQ(dialog.currentPage(), page.get());
        }
        for (const auto& [id, item] : entry.picks)
            if (id == entry.altitude && !billOfQuantities)
                Pick(ComboOf(*page, id), item);
        // One name per attribute: what a list shows, the finish page lists under the list's
        // label (with the unit that goes with it).
        std::vector<std::pair<std::wstring, std::wstring>> shown;
        for (const corvid::LabelledList& list : corvid::WizardDriver(dialog, s).lists())
            if (!list.list->currentText().isEmpty())
                shown.emplace_back(list.label, list.list->currentText().toStdWString());
        ASSERT_EQ(next(), L"");
        ASSERT_EQ(dialog.currentPage(), finish.get());
        const std::wstring summary = L"\r\n" + finish->GetSummary() + L"\r\n";
        for (const auto& [label, value] : shown) {
            const std::wstring line = L"\r\n" + label + L"：" + value;
            const std::size_t at = summary.find(line);
            EXPECT_NE(at, std::wstring::npos) << tessel::path::ToPosix(line) << "\n" << tessel::path::ToPosix(summary);
            if (at != std::wstring::npos) {
                const std::wstring rest = summary.substr(at + line.size(), summary.find(L"\r\n", at + line.size()) - at - line.size());
                EXPECT_TRUE(rest.empty() || rest == L" MW" || rest == L" 台") << tessel::path::ToPosix(line + rest);
            }
        }
        EXPECT_EQ(finish->getMessage(),
                  L"      新建完成后，“" + shown[1].first + L"”、“组价方式”选项不可再次编辑。")
            << "the item division, second on every page, as the page names it";
        ASSERT_TRUE(dialog.pressFinish());
        ASSERT_EQ(host.creation->requests.size(), 1u);

        CXmlDocument made;
        ASSERT_TRUE(made.LoadString(host.creation->requests[0]));
        CXmlDocument example;
        const std::string request = entry.requestStem + "-" + tessel::path::ToPosix(stage) + ".xml";
        ASSERT_TRUE(example.LoadFile(Host(qxtest::SourceDir() + "/examples/requests/" + request))) << request;
        std::vector<std::pair<std::wstring, std::wstring>> madeItems, exampleItems;
        for (auto [document, items] : {std::pair{&made, &madeItems}, std::pair{&example, &exampleItems}})
            for (const CXmlElement& item : document->GetElementRoot().GetChildElements()) {
                const std::wstring key = item.GetAttribute(L"名称");
                const bool local = key == L"工程文件路径" || key == L"插件路径";
                items->emplace_back(key, local ? L"" : item.GetAttribute(L"值"));
            }
        ASSERT_EQ(madeItems.size(), exampleItems.size());
        for (std::size_t i = 0; i < madeItems.size(); ++i)
            EXPECT_EQ(tessel::path::ToPosix(madeItems[i].first + L"=" + madeItems[i].second),
                      tessel::path::ToPosix(exampleItems[i].first + L"=" + exampleItems[i].second));
    }
    corvid::HostPaths::Configure(oldHome, oldUser);
}

const wchar_t* const kStages[] = {L"工程量清单", L"招标控制价", L"投标报价"};

TEST_F(KeyInfoPages, TheShippedLineProductRunsTemplate334WithoutANatureAndHandsOverItsExampleRequests)
{
    const ShippedEntry line{L"线路",
                            L"标准工程\\输电工程\\",
                            {{1037, L"架空输电线路工程"}, {1038, L"220kV"}, {1044, L"综合单价"}, {1039, L"Ⅰ类地区"},
                             {1045, L"江苏"}, {1041, L"否"}, {1046, L"增值税—一般计税法"}},
                            {1062, 1041},
                            0,
                            "某220kV架空输电线路新建工程"};
    for (const wchar_t* stage : kStages)
        RunShippedEntry<CSetGWKeyInfoPage>(line, stage, [](CSetGWKeyInfoPage& page) {
            QComboBox* nature = ComboOf(page, 1042);
            ASSERT_NE(nature, nullptr) << "template 334 has the nature row";
            EXPECT_TRUE(nature->isHidden());
            EXPECT_FALSE(nature->isEnabled());
            EXPECT_EQ(nature->count(), 0);
            EXPECT_EQ(Shown(nature), L"");
            EXPECT_EQ(Items(ComboOf(page, 1037)), (Strings{L"架空输电线路工程", L"电缆输电线路工程"}));
            EXPECT_EQ(Items(ComboOf(page, 1039)), (Strings{L"Ⅰ类地区", L"Ⅱ类地区", L"Ⅲ类地区"}));
        });
}

TEST_F(KeyInfoPages, TheShippedSubstationProductRunsTemplate220AndHandsOverItsExampleRequests)
{
    const ShippedEntry substation{L"变电",
                                  L"标准工程\\变电工程\\",
                                  {{1037, L"变电站工程"}, {1042, L"新建"}, {1038, L"220kV"}, {1044, L"综合单价"},
                                   {1039, L"Ⅰ类地区"}, {1045, L"江苏"}, {1041, L"否"}, {1046, L"增值税—一般计税法"},
                                   {1065, L"≤2000m"}},
                                  {1062, 1041, 1012, 1065},
                                  1065,
                                  "某220kV变电站新建工程",
                                  L"新建"};
    for (const wchar_t* stage : kStages)
        RunShippedEntry<CSetGWKeyInfoPage>(substation, stage, [](CSetGWKeyInfoPage& page) {
            EXPECT_TRUE(ComboOf(page, 1042)->isEnabled()) << "the nature of a substation is chosen";
            EXPECT_FALSE(ComboOf(page, 1042)->isHidden());
        });
}

TEST_F(KeyInfoPages, TheShippedHighAltitudeProductRunsTemplate219WithItsAltitudeRulesAndHandsOverItsExampleRequests)
{
    const ShippedEntry altitude{L"线路",
                                L"标准工程\\高海拔输电工程\\",
                                {{1063, L"架空输电线路工程"}, {1064, L"500kV"}, {1072, L"综合单价"}, {1045, L"西藏"},
                                 {1065, L"4000–4500m"}, {1067, L"否"}, {1046, L"增值税—一般计税法"}},
                                {1012, 1065, 1070, 1067},
                                1065,
                                "某500kV高海拔架空输电线路新建工程"};
    for (const wchar_t* stage : kStages)
        RunShippedEntry<CSetXZKeyInfoPage>(altitude, stage, [](CSetXZKeyInfoPage& page) {
            // The template offers 2014版 and 2017版; the host's service keeps the edition it
            // supports, which leaves one entry, selected and disabled.
            EXPECT_EQ(Items(ComboOf(page, 1071)), (Strings{L"2014版"}));
            EXPECT_EQ(Shown(ComboOf(page, 1071)), L"2014版");
            EXPECT_FALSE(ComboOf(page, 1071)->isEnabled());
            EXPECT_EQ(Items(ComboOf(page, 1065)),
                      (Strings{L"≤2000m", L"2000–2500m", L"2500–3000m", L"3000–3500m", L"3500–4000m", L"4000–4500m",
                               L"4500–5000m", L">5000m"}));
            EXPECT_EQ(Shown(ComboOf(page, 1065)), L"") << "nothing remembered yet";
            const Strings locations = Items(ComboOf(page, 1045));
            EXPECT_NE(std::find(locations.begin(), locations.end(), L"西藏"), locations.end());
        });
}

TEST_F(KeyInfoPages, TheShippedGenerationProductRunsTemplate224AndHandsOverItsExampleRequests)
{
    const ShippedEntry generation{L"发电",
                                  L"标准工程\\发电工程\\",
                                  {{1044, L"综合单价"}, {1037, L"燃煤发电工程"}, {1050, L"350"}, {1051, L"2"},
                                   {1053, L"直接空冷"}, {1042, L"新建"}, {1039, L"Ⅰ类地区"}, {1045, L"江苏"},
                                   {1041, L"否"}, {1046, L"增值税—一般计税法"}, {1065, L"≤2000m"}},
                                  {1062, 1041, 1012, 1065},
                                  1065,
                                  "某2×350MW燃煤发电新建工程",
                                  L"新建"};
    for (const wchar_t* stage : kStages)
        RunShippedEntry<CSetFDKeyInfoPage>(generation, stage, [](CSetFDKeyInfoPage& page) {
            EXPECT_EQ(Items(ComboOf(page, 1037)), (Strings{L"燃煤发电工程", L"风力发电工程", L"光伏发电工程"}));
            EXPECT_EQ(ComboOf(page, 1038), nullptr) << "no voltage for a plant";
        });
}

// The summary lists the fields of the file the wizard builds its request from: the
// plug-in's template folder, also when a product ships its own below plugins\<name>\.
TEST(FinishPageFieldConfiguration, IsTheFileTheWizardsRequestUses)
{
    Installation install;
    qxtest::WriteFile(install.home + "/plugins/变电/Template/工程模板/变电工程/新建工程字段配置.xml",
                      "<Fields><Field name=\"工程所在地\" inFinishPage=\"true\"/></Fields>");
    CNewTBWizard wizard;
    auto settings = wizard.getDialogSettings();
    settings->put(L"插件名称", L"变电");
    settings->put(L"TemplatePath", L"变电工程\\");
    settings->put(L"清单规范", L"2014版");
    settings->put(L"工程所在地", L"江苏");
    std::wstring summary;
    ASSERT_TRUE(CCreateFinishPage::BuildSummary(*settings, summary));
    EXPECT_EQ(summary, L"工程所在地：江苏") << "the product's own file, not the installation's";
    CXmlDocument request;
    ASSERT_TRUE(request.LoadString(wizard.BuildProjectInfoList()));
    std::vector<std::wstring> items;
    for (const CXmlElement& item : request.GetElementRoot().GetChildElements())
        items.push_back(item.GetAttribute(L"名称"));
    EXPECT_EQ(items, (Strings{L"工程所在地"}));
}

// Every product of module/plugin.xml has the file.
TEST(FinishPageFieldConfiguration, EveryShippedProductHasIt)
{
    qxtest::TempDir user;
    const std::string oldHome = corvid::HostPaths::Home();
    const std::string oldUser = corvid::HostPaths::User();
    corvid::HostPaths::Configure(qxtest::SourceDir() + "/product", user.file("user"));
    const std::pair<const wchar_t*, const wchar_t*> products[] = {
        {L"变电", L"标准工程\\变电工程\\"}, {L"线路", L"标准工程\\输电工程\\"}, {L"线路", L"标准工程\\高海拔输电工程\\"}};
    for (const auto& [plugin, templatePath] : products) {
        SCOPED_TRACE(tessel::path::ToPosix(templatePath));
        CNewTBWizard wizard;
        auto settings = wizard.getDialogSettings();
        settings->put(L"插件名称", plugin);
        settings->put(L"TemplatePath", templatePath);
        wizard.PrepareSettings();
        const std::wstring file = CNewTBWizard::FieldConfigurationPath(*settings);
        EXPECT_EQ(file, settings->get(L"模板路径") + L"新建工程字段配置.xml");
        EXPECT_TRUE(qxtest::Exists(tessel::path::ToPosix(file))) << tessel::path::ToPosix(file);
    }
    corvid::HostPaths::Configure(oldHome, oldUser);
}

} // namespace
