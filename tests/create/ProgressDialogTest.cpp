// The creation's progress dialog in a window (offscreen), with workers whose creation
// is scripted, and the creation service's registration. Waits are the UI driver's
// watchdogged polls; nothing asserts a duration.

#include "CreationTestSupport.h"
#include "GuiTest.h"
#include "corvid/BundleContext.h"
#include "corvid/UiDriver.h"
#include "create/CCreateBillProjectService.h"
#include "create/CCreateBillProjectThread.h"
#include "create/CProjectProgressDialog.h"
#include "create/CreationSupport.h"
#include "services/ICreateBillProjectService.h"
#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"
#include "rcp/widgets/Style.h"
#include "tessel/Exception.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

// The visible progress dialog, or null.
QWidget* ProgressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QStringLiteral("module.dialog.253"))
            return w;
    return nullptr;
}

// A gate the user-interface thread opens and a worker waits at (bounded, so that a
// test that never opens it fails instead of hanging).
struct Gate {
    std::atomic<bool> open{false};
    bool WaitOpen() const
    {
        for (int i = 0; i < 30000 && !open; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return open;
    }
};

class ScriptedCreation : public CCreateBillProjectThread {
public:
    explicit ScriptedCreation(std::function<std::wstring()> body)
        : CCreateBillProjectThread(L"<NewProjectInfo/>"), m_body(std::move(body))
    {
    }
    ~ScriptedCreation() override { Wait(); }

protected:
    std::wstring Create(const std::wstring&) override { return m_body(); }

private:
    std::function<std::wstring()> m_body;
};

// Runs fn on the user-interface thread every few milliseconds while it lives.
struct Observer {
    QTimer timer;
    explicit Observer(std::function<void()> fn)
    {
        QObject::connect(&timer, &QTimer::timeout, fn);
        timer.start(5);
    }
};

class ProgressDialog : public qxtest::GuiTest {};

TEST_F(ProgressDialog, TheBarAdvancesByItselfAndStopsBelowItsEndWhileTheCreationWorks)
{
    corvid::UiDriver driver(20000);
    Gate gate;
    int highest = -1;
    int ticksAt29 = 0;
    std::wstring text;
    Observer observer([&] {
        QWidget* window = ProgressWindow();
        if (!window || gate.open)
            return;
        auto* bar = window->findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        highest = std::max(highest, bar->value());
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->property("qx.id").toInt() == 1061)
                text = label->text().toStdWString();
        // Keep watching a while at 29: the bar must stay there.
        if (bar->value() == 29 && ++ticksAt29 > 40)
            gate.open = true;
    });
    ScriptedCreation worker([&] {
        EXPECT_TRUE(gate.WaitOpen());
        return std::wstring(L"D:\\工程\\新工程.xmd");
    });
    EXPECT_EQ(CCreateBillProjectService::RunWithProgress(worker), L"D:\\工程\\新工程.xmd");
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(highest, 29) << "29 of 30 until the creation is done";
    EXPECT_EQ(text, L"正在新建工程，请稍候...");
    EXPECT_TRUE(worker.HasExit());
}

TEST_F(ProgressDialog, EnterEscapeAndTheCloseBoxDoNothingWhileTheCreationRuns)
{
    corvid::UiDriver driver(20000);
    Gate gate;
    bool stillShown = false;
    driver.then([&](corvid::ModalWindow& window) {
        if (window.templateId() != 253)
            return false;
        auto* widget = static_cast<QWidget*>(window.handle());
        QTest::keyClick(widget, Qt::Key_Escape);
        QTest::keyClick(widget, Qt::Key_Return);
        widget->close();  // the close box
        stillShown = widget->isVisible() && ProgressWindow() == widget;
        window.close();   // Escape as the driver sends it, queued: ends the dialog with 2 unless swallowed
        return true;
    });
    int roundsAfter = 0;
    Observer observer([&] {
        if (driver.allDone() && ++roundsAfter > 20)
            gate.open = true;
    });
    ScriptedCreation worker([&] {
        EXPECT_TRUE(gate.WaitOpen());
        return std::wstring(L"D:\\a.xmd");
    });
    EXPECT_EQ(CCreateBillProjectService::RunWithProgress(worker), L"D:\\a.xmd") << "the dialog ended with 1";
    EXPECT_TRUE(driver.allDone());
    EXPECT_FALSE(driver.timedOut());
    EXPECT_TRUE(stillShown);
}

TEST_F(ProgressDialog, EachOutcomeGivesItsPathAndAWarningOnlyForReportedErrors)
{
    struct Case {
        const char* name;
        std::function<std::wstring()> body;
        std::wstring path;
        std::wstring warning; // "" for none
    };
    const std::vector<Case> cases = {
        {"a path", [] { return std::wstring(L"D:\\工程\\a.xmd"); }, L"D:\\工程\\a.xmd", L""},
        {"an empty path", [] { return std::wstring(); }, L"", L""},
        {"tessel::Exception", []() -> std::wstring { throw tessel::Exception(L"模板工程文件损坏"); }, L"",
         L"模板工程文件损坏"},
        {"another exception", []() -> std::wstring { throw std::runtime_error("x"); }, L"",
         L"新建清单工程过程中发生异常"},
    };
    for (const Case& c : cases) {
        corvid::UiDriver driver(20000);
        std::wstring title;
        std::wstring text;
        bool dialogGone = false;
        if (!c.warning.empty())
            driver.then([&](corvid::ModalWindow& window) {
                if (window.kind() != L"messagebox")
                    return false;
                title = window.title();
                text = window.text();
                dialogGone = ProgressWindow() == nullptr;
                return window.pressAnswer(rcp::widgets::OK);
            });
        ScriptedCreation worker(c.body);
        EXPECT_EQ(CCreateBillProjectService::RunWithProgress(worker), c.path) << c.name;
        EXPECT_FALSE(driver.timedOut()) << c.name << ": no box left unanswered";
        if (c.warning.empty()) {
            EXPECT_TRUE(driver.seen().empty()) << c.name;
        } else {
            EXPECT_TRUE(driver.allDone()) << c.name;
            EXPECT_EQ(title, L"新建工程") << c.name;
            EXPECT_EQ(text, c.warning) << c.name;
            EXPECT_TRUE(dialogGone) << c.name << ": the warning comes after the dialog closed";
        }
    }
}

TEST_F(ProgressDialog, AMessageBoxOfTheCreationShowsOverTheDialogAndTheWorkerWaitsForIt)
{
    corvid::UiDriver driver(20000);
    std::atomic<bool> afterBox{false};
    bool overDialog = false;
    bool workerWaited = false;
    std::wstring title;
    std::wstring text;
    driver.then([&](corvid::ModalWindow& window) {
        if (window.kind() != L"messagebox")
            return false;
        QWidget* progress = ProgressWindow();
        auto* box = static_cast<QWidget*>(window.handle());
        overDialog = progress && box->parentWidget() && box->parentWidget()->window() == progress;
        workerWaited = !afterBox;
        title = window.title();
        text = window.text();
        return window.pressAnswer(rcp::widgets::OK);
    });
    ScriptedCreation worker([&] {
        creation::ShowMessage(L"模板工程文件不存在，请检查安装。");
        afterBox = true;
        return std::wstring(L"D:\\b.xmd");
    });
    EXPECT_EQ(CCreateBillProjectService::RunWithProgress(worker), L"D:\\b.xmd");
    EXPECT_TRUE(driver.allDone());
    EXPECT_FALSE(driver.timedOut());
    EXPECT_TRUE(overDialog);
    EXPECT_TRUE(workerWaited);
    EXPECT_TRUE(afterBox);
    EXPECT_EQ(title, L"新建工程");
    EXPECT_EQ(text, L"模板工程文件不存在，请检查安装。");
}

TEST_F(ProgressDialog, NoWorkerOrANullOneEndsWithTwoWithoutShowing)
{
    for (bool withNull : {false, true}) {
        corvid::UiDriver driver(20000);
        CProjectProgressDialog dialog;
        if (withNull)
            dialog.AddWorker(nullptr);
        EXPECT_EQ(dialog.RunModal(Module()), 2);
        EXPECT_TRUE(driver.seen().empty());
        EXPECT_FALSE(driver.timedOut());
    }
}

// Ended from outside (here by the driver's watchdog) while the worker still runs and
// then needs the user-interface thread for a message box: the service serves it and
// returns only once the worker has exited.
TEST_F(ProgressDialog, EndedFromOutsideItStillWaitsForTheWorker)
{
    corvid::UiDriver driver(300);
    Gate gate;
    bool seen = false;
    Observer observer([&] {
        if (ProgressWindow())
            seen = true;
        else if (seen)
            gate.open = true;
    });
    ScriptedCreation worker([&] {
        EXPECT_TRUE(gate.WaitOpen());
        creation::ShowMessage(L"之后的消息");
        return std::wstring(L"D:\\c.xmd");
    });
    EXPECT_EQ(CCreateBillProjectService::RunWithProgress(worker), L"") << "the dialog ended with 2";
    EXPECT_TRUE(worker.HasExit());
    EXPECT_TRUE(driver.timedOut());
    EXPECT_EQ(worker.GetResult(), L"D:\\c.xmd");
}

TEST_F(ProgressDialog, StartRegistersTheCreationServiceAndANullContextNothing)
{
    {
        CQxBillNewZBTBProjectRCPPlugin plugin;
        const auto before = corvid::BundleContext::Host().getServiceNames();
        plugin.start(nullptr);
        EXPECT_EQ(corvid::BundleContext::Host().getServiceNames(), before);
        plugin.stop(nullptr);
    }
    corvid::BundleContext context;
    CQxBillNewZBTBProjectRCPPlugin plugin;
    plugin.start(&context);
    auto service = context.getService(L"QD_新建清单工程服务");
    EXPECT_NE(dynamic_cast<CCreateBillProjectService*>(service.get()), nullptr);
    EXPECT_EQ(service.use_count(), 2) << "the registry holds the only other reference";
    EXPECT_EQ(context.getServiceProperties(L"QD_新建清单工程服务").size(), 0u) << "registered with empty properties";
    plugin.stop(&context);
    EXPECT_EQ(context.getService(L"QD_新建清单工程服务"), service) << "it stays registered after stop";
}

// The real creation behind the dialog, through the registered service.
class ServiceWithProgress : public qxtest::GuiTest {
protected:
    tessel::share_ptr<Bill_Rcp::Service_Rcp::ICreateBillProjectService> Service()
    {
        return tessel::dynamic_share_cast<Bill_Rcp::Service_Rcp::ICreateBillProjectService>(
            m_host.context().getService(L"QD_新建清单工程服务"));
    }

    createtest::Installation m_installation;
    createtest::CreationHost m_host;
};

TEST_F(ServiceWithProgress, CreatesOnTheWorkerBehindTheDialog)
{
    using namespace createtest;
    const std::string target = m_installation.scratch().file("进度.xmd");
    corvid::UiDriver driver(20000);
    ASSERT_NE(Service(), nullptr);
    EXPECT_EQ(Service()->CreateProjectWithProgress(qxtest::NewProjectRequest(TenderItems(tessel::path::FromPosix(target)))),
              tessel::path::FromPosix(target));
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(InfoOf(target, L"工程名称"), L"进度");
    EXPECT_TRUE(WorkingCopiesLeft().empty());
}

TEST_F(ServiceWithProgress, TheCreationsOwnMessageBoxIsAnsweredAndNothingIsCreated)
{
    using namespace createtest;
    std::wstring title;
    std::wstring text;
    bool warning = false;
    bool overDialog = false;
    corvid::UiDriver driver(20000);
    driver.then([&](corvid::ModalWindow& window) {
        if (window.kind() != L"messagebox")
            return false;
        auto* box = qobject_cast<QMessageBox*>(static_cast<QWidget*>(window.handle()));
        warning = box && box->icon() == QMessageBox::Warning;
        overDialog = box && box->parentWidget() && box->parentWidget()->window() == ProgressWindow();
        title = window.title();
        text = window.text();
        return window.pressAnswer(rcp::widgets::OK);
    });
    EXPECT_EQ(Service()->CreateProjectWithProgress(qxtest::NewProjectRequest({{L"TemplatePath", L"没有\\"}})), L"");
    EXPECT_TRUE(driver.allDone());
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(title, L"新建工程");
    EXPECT_EQ(text, L"工程模板不存在！");
    EXPECT_EQ(driver.seen().size(), 1u) << "the creation's own failure is shown once, no second warning";
    EXPECT_TRUE(warning) << "a warning icon";
    EXPECT_TRUE(overDialog) << "shown by the worker, over the progress dialog";
}

} // namespace
