// The headless driver of qxhost new and the wizard bench (corvid/WizardDriver.h) on a
// small wizard of its own: a type page with the stage radios and a browse button, and a
// page of labelled lists that hears the user's picks and writes its values when left.

#include "GuiTest.h"
#include "corvid/WizardDialog.h"
#include "corvid/WizardDriver.h"
#include "rcp/widgets/Button.h"
#include "rcp/widgets/Combo.h"
#include "rcp/widgets/Label.h"
#include "rcp/widgets/SelectionListener.h"
#include "rcp/widgets/Style.h"
#include "rcp/wizard/Wizard.h"
#include "rcp/wizard/WizardPage.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "tessel/Utf8.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using namespace rcp::widgets;

struct DriverPickCounter : SelectionListener {
    int picks = 0;
    void widgetSelected(SelectionEvent&) override { ++picks; }
    void widgetDefaultSelected(SelectionEvent&) override {}
};

// The stages 招标控制价 and 投标报价, and a browse button.
class DriverTypePage : public rcp::wizard::WizardPage {
public:
    DriverTypePage() : WizardPage(L"type", L"  类型", rcp::WorkbenchPlugin::getImageDescriptor(L"")) {}
    void createControl(Composite* parent) override
    {
        auto page = std::make_shared<Composite>(parent, NONE);
        int y = 8;
        for (const wchar_t* text : {L"新建招标控制价", L"新建投标报价"}) {
            auto radio = std::make_shared<Button>(page.get(), RADIO);
            radio->setText(text);
            radio->setBounds(8, y, 200, 20);
            radios.push_back(radio);
            y += 24;
        }
        browse = std::make_shared<Button>(page.get(), PUSH);
        browse->setText(L"浏览...");
        browse->setBounds(8, y, 80, 24);
        browse->addSelectionListener(browsed);
        setControl(page);
    }
    std::vector<tessel::share_ptr<Button>> radios;
    tessel::share_ptr<Button> browse;
    std::shared_ptr<DriverPickCounter> browsed = std::make_shared<DriverPickCounter>();
};

// Three lists on their rows: 项目划分 (written under the settings key 工程类别 when the
// page is left), 海拔高度 and one without a label that starts without a choice.
class DriverListPage : public rcp::wizard::WizardPage {
public:
    DriverListPage() : WizardPage(L"lists", L"  基本信息", rcp::WorkbenchPlugin::getImageDescriptor(L"")) {}
    void createControl(Composite* parent) override
    {
        auto page = std::make_shared<Composite>(parent, NONE);
        const auto row = [&](const wchar_t* label, int y, const std::vector<std::wstring>& items) {
            if (label) {
                auto text = std::make_shared<Label>(page.get(), NONE);
                text->setText(label);
                text->setBounds(8, y + 2, 70, 16);
                labels.push_back(text);
            }
            auto combo = std::make_shared<Combo>(page.get(), READ_ONLY);
            combo->setItems(items);
            combo->setBounds(90, y, 160, 22);
            return combo;
        };
        division = row(L"&项目划分：", 8, {L"变电站工程", L"换流站工程"});
        altitude = row(L"海拔高度:", 40, {L"0-1000m", L"3000–3500m", L"3000—3500m"});
        unnamed = row(nullptr, 72, {L"甲", L"乙"});
        division->select(0);
        altitude->select(0);
        division->addSelectionListener(divisionPicks);
        setControl(page);
    }
    void pageChanged(rcp::Interface::IWizardPage* left, rcp::Interface::IWizardPage*) override
    {
        if (left == this && getDialogSettings())
            getDialogSettings()->put(L"工程类别", division->getText());
    }
    tessel::share_ptr<Combo> division, altitude, unnamed;
    std::vector<tessel::share_ptr<Label>> labels;
    std::shared_ptr<DriverPickCounter> divisionPicks = std::make_shared<DriverPickCounter>();
};

class DriverWizard : public rcp::wizard::Wizard {
public:
    DriverWizard()
    {
        addPage(type);
        addPage(lists);
    }
    bool finishWizard() override { return true; }
    std::shared_ptr<DriverTypePage> type = std::make_shared<DriverTypePage>();
    std::shared_ptr<DriverListPage> lists = std::make_shared<DriverListPage>();
};

class WizardDriverTest : public qxtest::GuiTest {
protected:
    std::shared_ptr<DriverWizard> wizard = std::make_shared<DriverWizard>();
    std::unique_ptr<corvid::WizardDialog> dialog = std::make_unique<corvid::WizardDialog>(wizard);
    std::unique_ptr<corvid::WizardDriver> driver;

    void SetUp() override
    {
        ASSERT_TRUE(dialog->create());
        dialog->show();
        driver = std::make_unique<corvid::WizardDriver>(*dialog, *wizard->getDialogSettings());
    }
    void TearDown() override
    {
        driver.reset();
        dialog.reset();
        GuiTest::TearDown();
    }
    static QComboBox* Q(const tessel::share_ptr<Combo>& combo) { return qobject_cast<QComboBox*>(qxtest::WidgetOf(combo)); }
};

TEST_F(WizardDriverTest, OffersTheStagesThePageShowsAndClicksTheOneAskedFor)
{
    EXPECT_EQ(driver->offeredStages(), (std::vector<std::wstring>{L"招标控制价", L"投标报价"}));
    EXPECT_FALSE(driver->chooseStage(L"工程量清单")) << "no radio for it on this page";
    EXPECT_FALSE(driver->chooseStage(L"没有的阶段"));
    EXPECT_TRUE(driver->chooseStage(L"投标报价"));
    EXPECT_TRUE(wizard->type->radios[1]->getSelection());
    EXPECT_FALSE(wizard->type->radios[0]->getSelection());

    EXPECT_TRUE(driver->canBrowse());
    EXPECT_TRUE(driver->pressBrowse());
    EXPECT_EQ(wizard->type->browsed->picks, 1) << "clicked as a user clicks";
    wizard->type->browse->setEnabled(false);
    EXPECT_FALSE(driver->canBrowse());
    EXPECT_FALSE(driver->pressBrowse());
    EXPECT_EQ(wizard->type->browsed->picks, 1);
}

TEST_F(WizardDriverTest, ListsCarryTheirLabelsAndAPickIsHeardByThePage)
{
    ASSERT_TRUE(dialog->pressNext());
    const std::vector<corvid::LabelledList> lists = driver->lists();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].label, L"项目划分");
    EXPECT_EQ(lists[1].label, L"海拔高度");
    EXPECT_EQ(lists[2].label, L"") << "no label on its row";
    EXPECT_EQ(lists[0].list, Q(wizard->lists->division));
    EXPECT_EQ(corvid::WizardDriver::items(lists[0].list), (std::vector<std::wstring>{L"变电站工程", L"换流站工程"}));

    corvid::WizardDriver::pick(lists[0].list, 1);
    EXPECT_EQ(wizard->lists->division->getText(), L"换流站工程");
    EXPECT_EQ(wizard->lists->divisionPicks->picks, 1) << "the page hears the pick";
}

TEST_F(WizardDriverTest, FindsTheItemMeantExactlyOrOnlyByItsFoldedForm)
{
    ASSERT_TRUE(dialog->pressNext());
    QComboBox* altitude = Q(wizard->lists->altitude);
    const struct {
        const wchar_t* value;
        int index;
    } rows[] = {
        {L"0-1000m", 0},
        {L"0‐1000m", 0},         // a hyphen (U+2010) for the minus
        {L"０-１０００ｍ", 0},   // full-width forms
        {L"3000–3500m", 1},      // exactly so, though another item folds alike
        {L"3000—3500m", 2},
        {L"3000-3500m", -1},     // folds to two items: none is meant
        {L"1000m", -1},
        {L"", -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(corvid::WizardDriver::findItem(altitude, row.value), row.index) << tessel::text::ToUtf8(row.value);
    EXPECT_EQ(corvid::FoldedForMatching(L"3000～3500m　高"), L"3000~3500m 高");
}

TEST_F(WizardDriverTest, GivesTheFirstItemOnlyToTheListsLeftWithoutAChoice)
{
    ASSERT_TRUE(dialog->pressNext());
    wizard->lists->altitude->select(1);
    ASSERT_EQ(Q(wizard->lists->unnamed)->currentIndex(), -1);
    driver->chooseFirstWhereEmpty();
    EXPECT_EQ(wizard->lists->unnamed->getText(), L"甲");
    EXPECT_EQ(wizard->lists->altitude->getText(), L"3000–3500m") << "a choice made stays";
    EXPECT_EQ(wizard->lists->division->getText(), L"变电站工程");
    EXPECT_EQ(wizard->lists->divisionPicks->picks, 0);
}

TEST_F(WizardDriverTest, FindsTheListThePageWritesUnderASettingsKeyAndSetsEveryListBack)
{
    ASSERT_TRUE(dialog->pressNext());
    const std::vector<corvid::LabelledList> lists = driver->lists();
    EXPECT_EQ(driver->listWritingKey(L"工程类别", lists), Q(wizard->lists->division));
    EXPECT_EQ(driver->listWritingKey(L"没有的键", lists), nullptr);
    EXPECT_EQ(wizard->lists->division->getText(), L"变电站工程");
    EXPECT_EQ(wizard->lists->altitude->getText(), L"0-1000m");
    EXPECT_EQ(Q(wizard->lists->unnamed)->currentIndex(), -1);
    EXPECT_EQ(wizard->lists->divisionPicks->picks, 0) << "changed quietly";
}

// A password dialog: a password field and a default button that accepts the text "对".
struct DriverPasswordDialog {
    QDialog dialog;
    QLineEdit* field = new QLineEdit(&dialog);
    QPushButton* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    DriverPasswordDialog()
    {
        field->setEchoMode(QLineEdit::Password);
        ok->setDefault(true);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &dialog, [this] {
            if (field->text() == QStringLiteral("对"))
                dialog.accept();
        });
    }
    // A wrong password leaves the dialog open, as the module's does.
    bool Ask() { return dialog.exec() == QDialog::Accepted; }
};

TEST_F(WizardDriverTest, TheAnswererTypesThePasswordOnceAndTellsWhyItClosedTheDialog)
{
    const struct {
        const char* name;
        std::optional<std::wstring> password;
        bool accepted;
        corvid::ModalAnswerer::Problem problem;
    } rows[] = {
        {"right", L"对", true, corvid::ModalAnswerer::Problem::None},
        {"wrong", L"错", false, corvid::ModalAnswerer::Problem::WrongPassword},
        {"none given", std::nullopt, false, corvid::ModalAnswerer::Problem::PasswordNeeded},
    };
    for (const auto& row : rows) {
        corvid::ModalAnswerer answerer({row.password, 30000, nullptr});
        DriverPasswordDialog password;
        EXPECT_EQ(password.Ask(), row.accepted) << row.name;
        EXPECT_EQ(answerer.problem(), row.problem) << row.name;
    }
}

TEST_F(WizardDriverTest, TheAnswererClosesAWindowNobodyAnswersAfterItsPatience)
{
    std::vector<std::wstring> closed;
    corvid::ModalAnswerer answerer({std::nullopt, 50, [&closed](const std::wstring& title) { closed.push_back(title); }});
    QDialog waiting;
    waiting.setWindowTitle(QStringLiteral("等待"));
    new QPushButton(QStringLiteral("确定"), &waiting);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &waiting, &QDialog::reject);
    watchdog.start(5000);
    waiting.exec();
    EXPECT_TRUE(watchdog.isActive()) << "closed by the answerer, not by the watchdog";
    EXPECT_EQ(closed, std::vector<std::wstring>{L"等待"});
    EXPECT_EQ(answerer.problem(), corvid::ModalAnswerer::Problem::None);
}

} // namespace
