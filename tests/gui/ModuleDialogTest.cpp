#include "GuiTest.h"
#include "corvid/UiDriver.h"
#include "rcp/dialogs/ModuleDialog.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using rcp::dialogs::ModuleDialog;

// Waits for a worker that reports progress from its own thread, the way the creation's
// progress dialog does; Enter, Escape and the close box are consumed.
class ProgressDialog : public ModuleDialog {
public:
    std::vector<int> commands;
    std::vector<unsigned> messages;
    std::atomic<bool> workerDone{false};
    std::wstring textAtStart;
    Qt::WindowFlags flags;
    std::thread worker;

    void OnInitDialog() override
    {
        CenterOnOwner();
        SetDlgItemText(1061, L"请稍候...");
        textAtStart = GetDlgItemText(1061);
        flags = static_cast<QWidget*>(GetShell()->peer()->widget.data())->windowFlags();
        worker = std::thread([this] {
            SetProgressRange(1081, 0, 30);
            for (int i = 0; i < 40; ++i) {
                if (GetProgressPos(1081) + 1 < GetProgressMax(1081))
                    SetProgressPos(1081, GetProgressPos(1081) + 1);
                PostMessage(1147);
                PumpMessages(1147);  // a worker has no queue: returns at once
            }
            SetDlgItemText(1061, L"正在新建工程，请稍候...");
            SetProgressPos(1081, GetProgressMax(1081));
            workerDone = true;
        });
        SetTimer(1, 20);
    }
    bool OnCommand(int id) override
    {
        commands.push_back(id);
        return true;
    }
    void OnTimer(int id) override
    {
        if (id == 1 && IsWindowVisible() && workerDone) {
            KillTimer(1);
            finalPos = GetProgressPos(1081);
            finalText = GetDlgItemText(1061);
            EndDialog(1);
        }
    }
    void OnMessage(unsigned message) override { messages.push_back(message); }
    int finalPos = -1;
    std::wstring finalText;
};

class ModuleDialogs : public qxtest::GuiTest {};

TEST_F(ModuleDialogs, ATimerEndsTheDialogWhileAWorkerReportsProgress)
{
    corvid::UiDriver driver(10000);
    driver.then([](corvid::ModalWindow& window) { return window.templateId() == 253 && window.close(); });
    ProgressDialog dialog;
    EXPECT_EQ(dialog.DoModal(Module(), 253), 1);
    dialog.worker.join();
    EXPECT_EQ(dialog.textAtStart, L"请稍候...");
    EXPECT_EQ(dialog.finalText, L"正在新建工程，请稍候...");
    EXPECT_EQ(dialog.finalPos, 30);
    EXPECT_EQ(dialog.messages, std::vector<unsigned>(40, 1147u));
    EXPECT_EQ(dialog.commands, std::vector<int>{2});  // Escape came and was consumed
    EXPECT_TRUE(dialog.flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(dialog.flags & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(dialog.GetDlgItemText(1061), L"");  // ended: defaults
    EXPECT_FALSE(driver.timedOut());
}

class PasswordDialog : public ModuleDialog {
public:
    explicit PasswordDialog(std::wstring expected) : m_expected(std::move(expected)) {}
    bool OnCommand(int id) override
    {
        if (id != rcp::dialogs::IDOK)
            return false;
        if (GetDlgItemText(1030) == m_expected)
            EndDialog(rcp::dialogs::IDOK);
        else
            ++wrong;
        return true;
    }
    int wrong = 0;

private:
    std::wstring m_expected;
};

TEST_F(ModuleDialogs, TypedTextEnterAndEscapeReachTheHandlers)
{
    corvid::UiDriver driver(10000);
    std::wstring caption;
    driver.then([&](corvid::ModalWindow& window) {
        caption = window.title();
        // A wrong password and Enter: the handler keeps the dialog open.
        window.setText(1030, L"错误");
        QTest::keyClick(static_cast<QWidget*>(window.handle())->focusWidget(), Qt::Key_Return);
        return window.setText(1030, L"密码123") && window.press(L"确定");
    });
    PasswordDialog right(L"密码123");
    EXPECT_EQ(right.DoModal(Module(), 125), rcp::dialogs::IDOK);
    EXPECT_EQ(right.wrong, 1);
    EXPECT_EQ(caption, L"工程密码");

    driver.then([](corvid::ModalWindow& window) { return window.close(); });
    PasswordDialog cancelled(L"x");
    EXPECT_EQ(cancelled.DoModal(Module(), 125), rcp::dialogs::IDCANCEL);
    EXPECT_TRUE(driver.allDone());
}

class EndsAtOnce : public ModuleDialog {
public:
    void OnInitDialog() override { EndDialog(2); }
};

TEST_F(ModuleDialogs, UnknownTemplatesAndEarlyEndsNeverShow)
{
    EndsAtOnce early;
    EXPECT_EQ(early.DoModal(Module(), 253), 2);
    EXPECT_EQ(early.DoModal(Module(), 4711), -1);
    EXPECT_EQ(early.DoModal(nullptr, 253), -1);
    EXPECT_FALSE(early.SetTimer(1, 10));
    early.PostMessage(1147);  // not running: dropped
}

} // namespace
