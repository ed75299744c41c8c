#include "GuiTest.h"
#include "TestEnv.h"
#include "rcp/widgets/AutoUICreate.h"
#include "rcp/widgets/Button.h"
#include "rcp/widgets/Combo.h"
#include "rcp/widgets/Image.h"
#include "rcp/widgets/Label.h"
#include "rcp/widgets/Style.h"
#include "rcp/widgets/Text.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "tessel/HostPath.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

namespace {

using namespace rcp::widgets;
using qxtest::WidgetOf;

// Counts what a control reports, and which control reported it.
struct Recorder : SelectionListener {
    int selected = 0;
    int defaultSelected = 0;
    Control* last = nullptr;
    void widgetSelected(SelectionEvent& event) override
    {
        ++selected;
        last = event.widget;
    }
    void widgetDefaultSelected(SelectionEvent& event) override
    {
        ++defaultSelected;
        last = event.widget;
    }
};

class Widgets : public qxtest::GuiTest {};

TEST_F(Widgets, ComboSelectsAValueOnlyWhenAnItemEqualsItExactly)
{
    qxtest::CompositeHost host;
    AutoUICreate ui;
    ASSERT_TRUE(ui.createView(host.composite.get(), Module(), 220));
    auto combo = ui.findWidget<Combo>(1037);
    combo->setItems({L"变电站工程", L"换流站工程", L"Abc"});
    EXPECT_EQ(combo->getText(), L"");
    combo->setText(L"换流站工程");
    EXPECT_EQ(combo->getText(), L"换流站工程");
    EXPECT_EQ(combo->getSelectionIndex(), 1);
    combo->setText(L"abc");  // case differs: no item, the combo shows nothing
    EXPECT_EQ(combo->getText(), L"");
    EXPECT_EQ(combo->getSelectionIndex(), -1);
    combo->setText(L"Abc");
    EXPECT_EQ(combo->getText(), L"Abc");
    combo->setText(L"");
    EXPECT_EQ(combo->getText(), L"");
    combo->select(7);
    EXPECT_EQ(combo->getSelectionIndex(), -1);
    EXPECT_EQ(combo->indexOf(L"变电站工程"), 0);
    EXPECT_EQ(combo->getItem(3), L"");
    combo->removeAll();
    EXPECT_EQ(combo->getItemCount(), 0);
    EXPECT_EQ(combo->getText(), L"");
}

TEST_F(Widgets, UserChoicesReportAndProgramChangesDoNot)
{
    qxtest::CompositeHost host;
    AutoUICreate ui;
    ASSERT_TRUE(ui.createView(host.composite.get(), Module(), 121));
    auto radio = ui.findWidget<Button>(1021);
    auto recorder = std::make_shared<Recorder>();
    radio->addSelectionListener(recorder);
    radio->setSelection(true);
    radio->setText(L"x");
    EXPECT_EQ(recorder->selected, 0);
    qobject_cast<QAbstractButton*>(WidgetOf(radio))->click();  // as a user's click
    EXPECT_EQ(recorder->selected, 1);
    EXPECT_EQ(recorder->last, radio.get());

    AutoUICreate keyInfo;
    ASSERT_TRUE(keyInfo.createView(host.composite.get(), Module(), 220));
    auto combo = keyInfo.findWidget<Combo>(1039);
    auto comboRecorder = std::make_shared<Recorder>();
    combo->addSelectionListener(comboRecorder);
    combo->setItems({L"一类", L"二类"});
    combo->setText(L"二类");
    combo->select(0);
    EXPECT_EQ(comboRecorder->selected, 0);
    auto* qcombo = qobject_cast<QComboBox*>(WidgetOf(combo));
    emit qcombo->activated(1);  // what a pick in the open list emits
    EXPECT_EQ(comboRecorder->selected, 1);
    EXPECT_EQ(comboRecorder->last, combo.get());

    combo->removeSelectionListener(comboRecorder);
    emit qcombo->activated(0);
    EXPECT_EQ(comboRecorder->selected, 1);
}

TEST_F(Widgets, DroppedWidthFitsTheLongestItemMeasuredInTheComboFont)
{
    qxtest::CompositeHost host;
    AutoUICreate ui;
    ASSERT_TRUE(ui.createView(host.composite.get(), Module(), 220));
    auto combo = ui.findWidget<Combo>(1045);
    auto* qcombo = qobject_cast<QComboBox*>(WidgetOf(combo));
    const std::wstring longest = L"内蒙古自治区呼和浩特市郊区";
    int measured = combo->getTextWidth(longest);
    EXPECT_EQ(measured, QFontMetrics(qcombo->font()).horizontalAdvance(QString::fromStdWString(longest)));
    EXPECT_GT(measured, combo->getTextWidth(L"北京"));
    EXPECT_GT(measured, 13 * 8);  // thirteen CJK characters of an 8-point font
    combo->setItems({L"北京", longest});
    combo->setDroppedWidth(measured + 26);
    EXPECT_EQ(combo->getDroppedWidth(), measured + 26);
    host.window->show();
    qcombo->showPopup();
    EXPECT_GE(qcombo->view()->width(), measured + 26);
    EXPECT_GT(measured + 26, combo->getBounds().width);  // wider than the combo itself
    qcombo->hidePopup();
}

TEST_F(Widgets, ControlsTheModuleCreatesFollowTheirStyles)
{
    qxtest::CompositeHost host;
    auto page = std::make_shared<Composite>(host.composite.get(), NONE);
    page->setThemeClass(THEME_BACKGROUND_WHITE);
    EXPECT_EQ(page->getBackground(), 0xFFFFFFu);
    EXPECT_EQ(WidgetOf(page)->palette().color(QPalette::Window), QColor(Qt::white));

    auto label = std::make_shared<Label>(page.get(), WRAP | LEFT);
    label->setText(L"以下是您要新建的工程信息");
    label->setBounds(10, 20, 200, 30);
    EXPECT_EQ(label->getBounds(), (Rect{10, 20, 200, 30}));
    EXPECT_TRUE(qobject_cast<QLabel*>(WidgetOf(label))->wordWrap());

    auto summary = std::make_shared<Text>(page.get(), READ_ONLY | MULTI | BORDER | WRAP | LEFT | V_SCROLL);
    summary->setText(L"清单规范：2014版\r\n电压等级：110kV");
    EXPECT_EQ(summary->getText(), L"清单规范：2014版\r\n电压等级：110kV");
    EXPECT_TRUE(summary->isMultiLine());
    EXPECT_FALSE(summary->getEditable());
    summary->setBackground(MakeColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(WidgetOf(summary)->palette().color(QPalette::Base), QColor(Qt::white));

    auto radio = std::make_shared<Button>(page.get(), RADIO);
    EXPECT_TRUE(radio->isRadio());
    radio->setToolTipText(L"用于确定工程项目划分模板");
    EXPECT_EQ(radio->getToolTipText(), L"用于确定工程项目划分模板");
    radio->hide();
    EXPECT_FALSE(radio->getVisible());
    radio->setEnabled(false);
    EXPECT_FALSE(radio->getEnabled());
    EXPECT_FALSE(radio->setFocus());
}

TEST_F(Widgets, HandlesOutliveTheirWindowsSafely)
{
    auto host = std::make_unique<qxtest::CompositeHost>();
    auto combo = std::make_shared<Combo>(host->composite.get(), READ_ONLY);
    combo->add(L"a");
    host.reset();
    EXPECT_TRUE(combo->isDisposed());
    combo->add(L"b");
    combo->setText(L"a");
    EXPECT_EQ(combo->getItemCount(), 0);
    EXPECT_EQ(combo->getText(), L"");
    EXPECT_EQ(combo->getBounds(), Rect{});
    auto orphan = std::make_shared<Label>(nullptr, NONE);
    EXPECT_TRUE(orphan->isDisposed());
}

TEST_F(Widgets, ImagesComeFromBmpAndPngFilesOfTheInstallation)
{
    std::wstring folder = tessel::path::FromPosix(qxtest::SourceDir()) + L"\\product\\resource\\toolicon16\\";
    auto watermark = Image::win32_new(folder + L"watermark.bmp");
    EXPECT_FALSE(watermark->isNull());
    EXPECT_EQ(watermark->getWidth(), 161);
    EXPECT_EQ(watermark->getHeight(), 280);
    auto warning = Image::win32_new(folder + L"warning.png");
    EXPECT_EQ(warning->getWidth(), 16);
    auto descriptor = rcp::WorkbenchPlugin::getImageDescriptor(L"toolicon16\\wizard.png");
    EXPECT_FALSE(Image::fromDescriptor(descriptor)->isNull());
    EXPECT_TRUE(Image::win32_new(folder + L"missing.png")->isNull());
    EXPECT_TRUE(Image::fromDescriptor(rcp::WorkbenchPlugin::getImageDescriptor(L""))->isNull());

    qxtest::CompositeHost host;
    AutoUICreate ui;
    ASSERT_TRUE(ui.createView(host.composite.get(), Module(), 219));
    auto icon = ui.findWidget<Label>(1049);
    icon->setImage(warning);
    EXPECT_EQ(icon->getImage(), warning);
    EXPECT_EQ(qobject_cast<QLabel*>(WidgetOf(icon))->pixmap().size(), QSize(16, 16));
    icon->setImage(nullptr);
    EXPECT_TRUE(qobject_cast<QLabel*>(WidgetOf(icon))->pixmap().isNull());
}

} // namespace
