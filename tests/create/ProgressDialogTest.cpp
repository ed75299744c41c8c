// The progress dialog and its worker threads, in real (offscreen) windows.

#include "CreationTestSupport.h"

#include "corvid/UiDriver.h"
#include "create/CProjectProgressDialog.h"
#include "create/CProjectProgressDialogThread.h"
#include "plugin/DllModule.h"
#include "rcp/widgets/Style.h"
#include "services/ICreateBillProjectService.h"
#include "tessel/Exception.h"

#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace createtest;

rcp::HINSTANCE Module()
{
    return CDllModule::Get().GetModuleInstance();
}

// A creation thread whose creation is the test's.
class ScriptedThread : public CCreateBillProjectThread {
public:
    explicit ScriptedThread(std::function<std::wstring(ScriptedThread&)> script)
        : CCreateBillProjectThread(L""), m_script(std::move(script))
    {
        EXPECT_TRUE(CThreadT::Create());
    }
    ~ScriptedThread() override { Wait(); }

    CProjectProgressDialog* Dialog() const { return GetDialog(); }

protected:
    std::wstring CreateProjectFile(const std::wstring&) override { return m_script(*this); }

private:
    std::function<std::wstring(ScriptedThread&)> m_script;
};

TEST(ProgressDialog, TheCreationsOutcomeDecidesTheResult)
{
    struct Row {
        const char* name;
        std::function<std::wstring(ScriptedThread&)> script;
        int end;
        std::wstring result;
        std::vector<std::wstring> errors;
    };
    const std::vector<Row> rows = {
        {"a path", [](ScriptedThread&) { return std::wstring(L"\\p\\新.xmd"); }, 1, L"\\p\\新.xmd", {}},
        {"an empty path", [](ScriptedThread&) { return std::wstring(); }, 1, L"", {}},
        {"tessel::Exception", [](ScriptedThread&) -> std::wstring { throw tessel::Exception(L"模板损坏"); }, 2, L"",
         {L"模板损坏"}},
        {"another exception", [](ScriptedThread&) -> std::wstring { throw 42; }, 2, L"",
         {L"新建清单工程过程中发生异常"}},
    };
    for (const Row& row : rows) {
        CProjectProgressDialog dialog;
        ScriptedThread thread(row.script);
        dialog.AddWorker(&thread);
        EXPECT_EQ(dialog.DoModal(Module(), 253), row.end) << row.name;
        EXPECT_TRUE(thread.HasExit());
        EXPECT_EQ(thread.GetResult(), row.result) << row.name;
        EXPECT_EQ(dialog.GetErrors(), row.errors) << row.name;
    }
}

TEST(ProgressDialog, WithoutWorkersOrWithANullOneItEndsWithTwo)
{
    CProjectProgressDialog none;
    EXPECT_EQ(none.DoModal(Module(), 253), 2);
    CProjectProgressDialog withNull;
    withNull.AddWorker(nullptr);
    EXPECT_EQ(withNull.DoModal(Module(), 253), 2);
}

TEST(ProgressDialog, TheBarStopsBelowItsEndUntilTheWorkIsDone)
{
    int highest = -1;
    std::wstring text;
    CProjectProgressDialog dialog;
    ScriptedThread thread([&](ScriptedThread& self) {
        for (int i = 0; i < 100; ++i)
            self.Dialog()->ProgressStep(nullptr);
        // The step timer ticks too meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        highest = self.Dialog()->GetProgressPos(CProjectProgressDialog::BarId);
        text = self.Dialog()->GetDlgItemText(CProjectProgressDialog::TextId);
        return std::wstring(L"\\p.xmd");
    });
    dialog.AddWorker(&thread);
    EXPECT_EQ(dialog.DoModal(Module(), 253), 1);
    EXPECT_EQ(highest, 29);
    EXPECT_EQ(text, L"正在新建工程，请稍候...");
}

TEST(ProgressDialog, EnterEscapeAndTheCloseBoxDoNothingWhileTheCreationRuns)
{
    std::atomic<bool> tried{false};
    bool runningAfter = false;
    corvid::UiDriver driver(10000);
    driver.then([&](corvid::ModalWindow& window) {
        if (window.templateId() != 253)
            return false;
        QWidget* widget = static_cast<QWidget*>(window.handle());
        QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClick(widget, Qt::Key_Escape);
        window.close();
        tried = true;
        return true;
    });
    CProjectProgressDialog dialog;
    ScriptedThread thread([&](ScriptedThread& self) {
        while (!tried)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        runningAfter = self.Dialog()->IsRunning();
        return std::wstring(L"\\p.xmd");
    });
    dialog.AddWorker(&thread);
    EXPECT_EQ(dialog.DoModal(Module(), 253), 1);
    EXPECT_TRUE(runningAfter) << "the dialog was still there after Enter, Escape and the close box";
    EXPECT_EQ(thread.GetResult(), L"\\p.xmd");
}

class ServiceWithProgress : public testing::Test {
protected:
    tessel::share_ptr<Bill_Rcp::Service_Rcp::ICreateBillProjectService> Service()
    {
        return tessel::dynamic_share_cast<Bill_Rcp::Service_Rcp::ICreateBillProjectService>(
            m_host.context().getService(L"QD_新建清单工程服务"));
    }

    Installation m_installation;
    CreationHost m_host;
};

TEST_F(ServiceWithProgress, CreatesOnTheWorkerBehindTheDialog)
{
    const std::string target = m_installation.scratch().file("进度.xmd");
    corvid::UiDriver driver(20000);
    EXPECT_EQ(Service()->CreateProjectWithProgress(Request(TenderItems(tessel::path::FromPosix(target)))),
              tessel::path::FromPosix(target));
    EXPECT_EQ(InfoOf(target, L"工程名称"), L"进度");
    EXPECT_TRUE(WorkingCopiesLeft().empty());
}

TEST_F(ServiceWithProgress, TheCreationsMessageBoxAppearsOverTheDialogAndTheWorkerWaitsForIt)
{
    std::wstring title;
    std::wstring text;
    bool warning = false;
    corvid::UiDriver driver(20000);
    driver.then([&](corvid::ModalWindow& window) {
        if (window.kind() != L"messagebox")
            return false;
        auto* box = qobject_cast<QMessageBox*>(static_cast<QWidget*>(window.handle()));
        warning = box && box->icon() == QMessageBox::Warning;
        title = window.title();
        text = window.text();
        return window.pressAnswer(rcp::widgets::OK);
    });
    EXPECT_EQ(Service()->CreateProjectWithProgress(Request({{L"TemplatePath", L"没有\\"}})), L"");
    EXPECT_TRUE(driver.allDone());
    EXPECT_EQ(title, L"新建工程");
    EXPECT_EQ(text, L"工程模板不存在！");
    EXPECT_TRUE(warning) << "a warning icon";
}

} // namespace
