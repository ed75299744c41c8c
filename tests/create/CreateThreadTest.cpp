// The creation's worker thread against a window without a window system: what each
// outcome of the creation leaves in the dialog.

#include "create/CCreateBillProjectThread.h"
#include "ProgressFakes.h"
#include "tessel/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using qxtest::FakeWindow;

// The worker with the creation replaced.
class ScriptedCreation : public CCreateBillProjectThread {
public:
    ScriptedCreation(std::wstring request, std::function<std::wstring(const std::wstring&)> body)
        : CCreateBillProjectThread(std::move(request)), m_body(std::move(body))
    {
    }
    ~ScriptedCreation() override { Wait(); }

protected:
    std::wstring Create(const std::wstring& request) override { return m_body(request); }

private:
    std::function<std::wstring(const std::wstring&)> m_body;
};

TEST(CreateThread, EachOutcomeOfTheCreationAgainstTheDialog)
{
    struct Case {
        const char* name;
        std::function<std::wstring(const std::wstring&)> body;
        int dialogResult;
        std::wstring result;
        std::vector<std::wstring> errors;
    };
    const std::vector<Case> cases = {
        {"a path", [](const std::wstring& request) { return L"D:\\工程\\" + request + L".xmd"; }, 1,
         L"D:\\工程\\请求.xmd", {}},
        {"an empty path (the creation showed why)", [](const std::wstring&) { return std::wstring(); }, 1, L"", {}},
        {"tessel::Exception", [](const std::wstring&) -> std::wstring { throw tessel::Exception(L"模板工程文件损坏"); },
         2, L"", {L"模板工程文件损坏"}},
        {"tessel::Exception without a message",
         [](const std::wstring&) -> std::wstring { throw tessel::Exception(L""); }, 2, L"",
         {L"新建清单工程过程中发生异常"}},
        {"another exception", [](const std::wstring&) -> std::wstring { throw std::runtime_error("disk"); }, 2, L"",
         {L"新建清单工程过程中发生异常"}},
        {"not an exception class", [](const std::wstring&) -> std::wstring { throw 42; }, 2, L"",
         {L"新建清单工程过程中发生异常"}},
    };
    for (const Case& c : cases) {
        FakeWindow window;
        CProgressDialogCore dialog(window);
        ScriptedCreation worker(L"请求", c.body);
        dialog.AddWorker(&worker);
        dialog.HandleStart();
        qxtest::WaitForExit(worker);
        dialog.HandleTimer(CProgressDialogCore::kWatchTimer);
        EXPECT_EQ(window.result, c.dialogResult) << c.name;
        EXPECT_EQ(worker.GetResult(), c.result) << c.name;
        EXPECT_EQ(dialog.GetErrorTexts(), c.errors) << c.name;
        EXPECT_EQ(worker.GetExitCode(), 0u) << c.name;
        // The worker showed its text, had the step timer run while it worked and stopped it.
        EXPECT_EQ(window.texts.back(), L"正在新建工程，请稍候...") << c.name;
        EXPECT_EQ(window.timerStarts[CProgressDialogCore::kStepTimer], 1) << c.name;
        EXPECT_TRUE(window.timers.empty()) << c.name;
        EXPECT_EQ(window.max, 30) << c.name;
        EXPECT_EQ(window.pos, 30) << c.name;
        ASSERT_GE(window.positions.size(), 2u) << c.name;
        EXPECT_EQ(window.positions.front(), 1) << c.name << ": the first step";
    }
}

TEST(CreateThread, WithoutADialogTheResultIsStillKept)
{
    ScriptedCreation worker(L"x", [](const std::wstring&) { return std::wstring(L"D:\\a.xmd"); });
    ASSERT_TRUE(worker.Resume());
    qxtest::WaitForExit(worker);
    EXPECT_EQ(worker.GetResult(), L"D:\\a.xmd");
}

TEST(CreateThread, ANeverResumedWorkerIsDestroyedWithoutRunningTheCreation)
{
    bool ran = false;
    {
        ScriptedCreation worker(L"x", [&](const std::wstring&) {
            ran = true;
            return std::wstring();
        });
    }
    EXPECT_FALSE(ran);
}

} // namespace
