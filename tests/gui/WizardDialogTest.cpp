#include "GuiTest.h"
#include "corvid/NewWizards.h"
#include "corvid/UiDriver.h"
#include "corvid/WizardDialog.h"
#include "rcp/widgets/Display.h"
#include "rcp/widgets/MessageBoxW.h"
#include "rcp/widgets/Style.h"
#include "rcp/wizard/Wizard.h"
#include "rcp/wizard/WizardPage.h"
#include "rcp/workbench/WorkbenchPlugin.h"

#include <QTimer>

#include <string>
#include <vector>

namespace {

using rcp::Interface::IWizardPage;
using Log = std::vector<std::string>;

std::string NameOf(IWizardPage* page)
{
    if (!page)
        return "-";
    std::wstring name = page->getName();
    return std::string(name.begin(), name.end());
}

class RecordingPage : public rcp::wizard::WizardPage {
public:
    RecordingPage(const char* name, Log& log)
        : WizardPage(std::wstring(name, name + std::char_traits<char>::length(name)), L"  标题 " + std::wstring(1, name[0]),
                     rcp::WorkbenchPlugin::getImageDescriptor(L"toolicon16\\wizard.png")),
          m_log(log)
    {
    }
    void createControl(rcp::widgets::Composite* parent) override
    {
        m_log.push_back(NameOf(this) + ".createControl");
        auto composite = std::make_shared<rcp::widgets::Composite>(parent, rcp::widgets::NONE);
        setControl(composite);
    }
    void pageChanged(IWizardPage* left, IWizardPage* shown) override
    {
        m_log.push_back(NameOf(this) + ".pageChanged(" + NameOf(left) + "," + NameOf(shown) + ")");
    }
    bool pageChanging(IWizardPage* target) override
    {
        m_log.push_back(NameOf(this) + ".pageChanging(" + NameOf(target) + ")");
        if (onChanging)
            return onChanging();
        return allowLeave;
    }
    IWizardPage* getNextPage() override
    {
        if (!windowTitle.empty())
            getWizard()->setWindowTitle(windowTitle);
        return WizardPage::getNextPage();
    }
    bool allowLeave = true;
    std::function<bool()> onChanging;
    std::wstring windowTitle;

private:
    Log& m_log;
};

// Answers the container as the new bill project wizard does.
class RecordingWizard : public rcp::wizard::Wizard {
public:
    explicit RecordingWizard(Log& log) : m_log(log) {}
    bool isLast() const
    {
        auto* container = getContainer();
        return container && container->getCurrentPage() == getPages().back().get();
    }
    bool isFirst() const
    {
        auto* container = getContainer();
        return container && container->getCurrentPage() == getPages().front().get();
    }
    bool canFinish() override { return isLast(); }
    bool needsFinishButton() override { return isLast(); }
    bool setButtonVisiable() override { return !isFirst(); }
    bool setWizardSize(rcp::widgets::Size& size) override
    {
        size = {523, 350};
        return false;
    }
    void createPageControls(rcp::widgets::Composite* parent) override
    {
        Wizard::createPageControls(parent);
        auto shell = getShell();
        shell->setWindowStyle(shell->getWindowStyle() & ~rcp::widgets::WS_THICKFRAME);
    }
    bool finishWizard() override
    {
        m_log.push_back("wizard.finishWizard");
        if (hideOnFinish)
            getShell()->hide();
        return finishResult;
    }
    bool performCancel() override
    {
        m_log.push_back("wizard.performCancel");
        return cancelResult;
    }
    bool finishResult = true;
    bool cancelResult = true;
    bool hideOnFinish = false;

private:
    Log& m_log;
};

struct Fixture {
    Log log;
    std::shared_ptr<RecordingWizard> wizard = std::make_shared<RecordingWizard>(log);
    std::shared_ptr<RecordingPage> a = std::make_shared<RecordingPage>("A", log);
    std::shared_ptr<RecordingPage> b = std::make_shared<RecordingPage>("B", log);
    std::shared_ptr<RecordingPage> c = std::make_shared<RecordingPage>("C", log);
    Fixture()
    {
        wizard->addPage(a);
        wizard->addPage(b);
        wizard->addPage(c);
    }
    Log Take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }
};

class WizardContainer : public qxtest::GuiTest {};

TEST_F(WizardContainer, HooksRunInTheDocumentedOrderOnNextBackAndFinish)
{
    Fixture f;
    corvid::WizardDialog dialog(f.wizard);
    ASSERT_TRUE(dialog.create());
    EXPECT_EQ(f.Take(), (Log{"A.createControl", "B.createControl", "C.createControl", "A.pageChanged(-,A)"}));
    EXPECT_TRUE(dialog.pressNext());
    EXPECT_EQ(f.Take(), (Log{"A.pageChanging(B)", "A.pageChanged(A,B)", "B.pageChanged(A,B)"}));
    EXPECT_TRUE(dialog.pressNext());
    EXPECT_EQ(f.Take(), (Log{"B.pageChanging(C)", "B.pageChanged(B,C)", "C.pageChanged(B,C)"}));
    EXPECT_TRUE(dialog.pressBack());
    EXPECT_EQ(f.Take(), (Log{"C.pageChanging(B)", "C.pageChanged(C,B)", "B.pageChanged(C,B)"}));
    EXPECT_EQ(dialog.currentPage(), f.b.get());
    EXPECT_TRUE(dialog.pressNext());
    f.Take();
    EXPECT_TRUE(dialog.pressFinish());
    EXPECT_EQ(f.Take(), (Log{"C.pageChanging(-)", "C.pageChanged(C,-)", "wizard.finishWizard"}));
    EXPECT_TRUE(dialog.isFinished());
    EXPECT_FALSE(dialog.pressBack());  // ended: nothing happens any more
    EXPECT_TRUE(f.Take().empty());
}

TEST_F(WizardContainer, PageChangingFalseStaysOnThePage)
{
    Fixture f;
    corvid::WizardDialog dialog(f.wizard);
    ASSERT_TRUE(dialog.create());
    f.a->allowLeave = false;
    f.Take();
    EXPECT_TRUE(dialog.pressNext());
    EXPECT_EQ(f.Take(), Log{"A.pageChanging(B)"});
    EXPECT_EQ(dialog.currentPage(), f.a.get());
    EXPECT_TRUE(dialog.pressCancel());
    EXPECT_TRUE(dialog.isCancelled());
}

TEST_F(WizardContainer, ButtonsFollowTheWizardsAnswers)
{
    Fixture f;
    corvid::WizardDialog dialog(f.wizard);
    ASSERT_TRUE(dialog.create());
    using State = corvid::WizardDialog::ButtonState;
    auto state = [&](corvid::WizardButton button) {
        State s = dialog.buttonState(button);
        return std::pair<bool, bool>(s.visible, s.enabled);
    };
    // First page: no Back (setButtonVisiable false), no Finish (needsFinishButton false).
    EXPECT_EQ(state(corvid::WizardButton::Back), std::make_pair(false, false));
    EXPECT_EQ(state(corvid::WizardButton::Next), std::make_pair(true, true));
    EXPECT_EQ(state(corvid::WizardButton::Finish), std::make_pair(false, false));
    EXPECT_FALSE(dialog.pressBack());
    EXPECT_FALSE(dialog.pressFinish());
    dialog.pressNext();
    EXPECT_EQ(state(corvid::WizardButton::Back), std::make_pair(true, true));
    EXPECT_EQ(state(corvid::WizardButton::Finish), std::make_pair(false, false));
    dialog.pressNext();
    EXPECT_EQ(state(corvid::WizardButton::Next), std::make_pair(true, false));
    EXPECT_EQ(state(corvid::WizardButton::Finish), std::make_pair(true, true));
    EXPECT_EQ(state(corvid::WizardButton::Cancel), std::make_pair(true, true));
    f.c->setPageComplete(false);  // the wizard's own canFinish decides, not the page
    EXPECT_EQ(state(corvid::WizardButton::Finish), std::make_pair(true, true));
}

TEST_F(WizardContainer, SizeFrameTitleAndBannerComeFromWizardAndPages)
{
    Fixture f;
    f.b->setMessage(L"      新建完成后，“项目划分”、“组价方式”选项不可再次编辑。");
    f.b->setDescription(L"not shown while there is a message");
    f.a->windowTitle = L"新建工程——选择工程类型";
    corvid::WizardDialog dialog(f.wizard);
    ASSERT_TRUE(dialog.create());
    EXPECT_EQ(dialog.pageAreaSize(), (rcp::widgets::Size{523, 350}));
    EXPECT_FALSE(dialog.isResizable());
    EXPECT_EQ(dialog.windowTitle(), L"新建工程——选择工程类型");  // set through the wizard by getNextPage
    EXPECT_EQ(dialog.bannerTitle(), L"  标题 A");
    dialog.pressNext();
    EXPECT_EQ(dialog.bannerTitle(), L"  标题 B");
    EXPECT_EQ(dialog.bannerMessage(), L"      新建完成后，“项目划分”、“组价方式”选项不可再次编辑。");
    f.b->setErrorMessage(L"错误");
    EXPECT_EQ(dialog.bannerMessage(), L"错误");
    EXPECT_EQ(f.b->getControl()->getBounds(), (rcp::widgets::Rect{0, 0, 523, 350}));
    EXPECT_TRUE(f.b->getControl()->getVisible());
    EXPECT_FALSE(f.a->getControl()->getVisible());
    EXPECT_EQ(f.a->getDialogSettings(), f.wizard->getDialogSettings());
}

TEST_F(WizardContainer, CancelAsksTheWizardAndAFailedHiddenFinishShowsTheWizardAgain)
{
    Fixture f;
    f.wizard->cancelResult = false;
    corvid::WizardDialog dialog(f.wizard);
    dialog.show();
    EXPECT_TRUE(dialog.pressCancel());
    EXPECT_TRUE(dialog.isOpen());
    EXPECT_FALSE(dialog.isCancelled());

    dialog.pressNext();
    dialog.pressNext();
    f.wizard->finishResult = false;
    EXPECT_TRUE(dialog.pressFinish());
    EXPECT_TRUE(dialog.isOpen());  // a failed finish keeps a visible wizard open
    f.wizard->hideOnFinish = true;
    f.Take();
    EXPECT_TRUE(dialog.pressFinish());
    EXPECT_EQ(f.Take(), (Log{"C.pageChanging(-)", "C.pageChanged(C,-)", "wizard.finishWizard"}));
    // The hidden wizard comes back where the user left it.
    EXPECT_TRUE(dialog.isOpen());
    EXPECT_FALSE(dialog.isFinished());
    EXPECT_EQ(dialog.currentPage(), f.c.get());
}

TEST_F(WizardContainer, AModalWizardThatAFailedFinishHidComesBackInItsLoop)
{
    Fixture f;
    f.wizard->finishResult = false;
    f.wizard->hideOnFinish = true;
    corvid::WizardDialog dialog(f.wizard);
    bool shownAgain = false;
    corvid::UiDriver driver(5000);
    driver.then([&](corvid::ModalWindow&) {
        dialog.pressNext();
        dialog.pressNext();
        QTimer::singleShot(0, [&] {
            dialog.pressFinish();
            QTimer::singleShot(50, [&] {
                shownAgain = dialog.isOpen() && dialog.currentPage() == f.c.get();
                dialog.pressCancel();
            });
        });
        return true;
    });
    EXPECT_FALSE(dialog.exec());
    EXPECT_TRUE(shownAgain);
    EXPECT_TRUE(dialog.isCancelled());
    EXPECT_FALSE(driver.timedOut());
}

TEST_F(WizardContainer, ModalRunIsDrivenThroughItsButtonsAndNestedMessageBoxes)
{
    Fixture f;
    f.a->onChanging = [] {
        rcp::widgets::MessageBoxW box(rcp::widgets::Display::getCurrent()->getActiveShell(),
                                      rcp::widgets::ICON_WARNING | rcp::widgets::OK);
        box.setTitle(L"新建工程");
        box.setMessage(L"请选择要导入的工程量清单！");
        box.open();
        return false;
    };
    corvid::UiDriver driver(10000);
    std::wstring text;
    driver.then([](corvid::ModalWindow& window) { return window.kind() == L"wizard" && window.press(L"wizard.next"); })
        .answerMessageBox(rcp::widgets::OK, nullptr, &text)
        .then([](corvid::ModalWindow& window) { return window.kind() == L"wizard" && window.press(L"wizard.cancel"); });
    corvid::WizardDialog dialog(f.wizard);
    EXPECT_FALSE(dialog.exec());
    EXPECT_TRUE(dialog.isCancelled());
    EXPECT_EQ(text, L"请选择要导入的工程量清单！");
    EXPECT_TRUE(driver.allDone());
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(dialog.currentPage(), f.a.get());
}

TEST_F(WizardContainer, UnknownNewWizardIdIsAClearError)
{
    std::wstring error;
    EXPECT_EQ(corvid::CreateNewWizard(L"no.such.wizard", error), nullptr);
    EXPECT_NE(error.find(L"no.such.wizard"), std::wstring::npos);
}

} // namespace
