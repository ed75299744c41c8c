#include "GuiTest.h"
#include "corvid/GuiEnvironment.h"
#include "corvid/UiDriver.h"
#include "rcp/dialogs/ModuleDialog.h"
#include "rcp/widgets/Display.h"
#include "rcp/widgets/MessageBoxW.h"

#include <QMessageBox>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace rcp::widgets;

class MessageBoxes : public qxtest::GuiTest {};

TEST_F(MessageBoxes, ShowsTitleAndTextAndAnswersTheButtonPressed)
{
    corvid::UiDriver driver(10000);
    std::wstring title, text;
    std::vector<std::wstring> buttons;
    driver.then([&](corvid::ModalWindow& window) {
        if (window.kind() != L"messagebox")
            return false;
        title = window.title();
        text = window.text();
        buttons = window.buttons();
        return window.pressAnswer(NO);
    });
    MessageBoxW box(rcp::widgets::Display::getCurrent()->getActiveShell(), ICON_WARNING | YES | NO);
    box.setTitle(L"新建工程");
    box.setMessage(L"请选择要导入的工程量清单！");
    EXPECT_EQ(box.open(), NO);
    EXPECT_EQ(title, L"新建工程");
    EXPECT_EQ(text, L"请选择要导入的工程量清单！");
    EXPECT_EQ(buttons, (std::vector<std::wstring>{L"是(&Y)", L"否(&N)"}));
    EXPECT_FALSE(driver.timedOut());
}

TEST_F(MessageBoxes, YesOkShowsOkAndAnEmptyMessageStillShows)
{
    corvid::UiDriver driver(10000);
    std::vector<std::wstring> buttons;
    std::wstring text = L"unset";
    driver.then([&](corvid::ModalWindow& window) {
        buttons = window.buttons();
        text = window.text();
        return window.close();  // Escape answers the escape button: OK
    });
    MessageBoxW box(nullptr, YES | OK | ICON_WARNING);
    box.setTitle(L"新建工程");
    EXPECT_EQ(box.open(), OK);
    EXPECT_EQ(buttons, std::vector<std::wstring>{L"确定"});
    EXPECT_EQ(text, L"");
    EXPECT_TRUE(driver.allDone());
}

TEST_F(MessageBoxes, FromAWorkerTheBoxRunsOnTheGuiThreadAndTheWorkerGetsTheAnswer)
{
    corvid::UiDriver driver(10000);
    QThread* boxThread = nullptr;
    driver.then([&](corvid::ModalWindow& window) {
        if (window.kind() != L"messagebox")
            return false;
        boxThread = static_cast<QWidget*>(window.handle())->thread();
        return window.pressAnswer(CANCEL);
    });
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        MessageBoxW box(rcp::widgets::Display::getCurrent()->getActiveShell(), ICON_WARNING | OK | CANCEL);
        box.setTitle(L"新建工程");
        box.setMessage(L"from the worker");
        answer = box.open();
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 8000));
    worker.join();
    EXPECT_EQ(answer.load(), CANCEL);
    EXPECT_EQ(boxThread, qApp->thread());
}

TEST_F(MessageBoxes, SystemMessageBoxAnswersLikeWindows)
{
    corvid::UiDriver driver(10000);
    std::wstring title;
    driver.answerMessageBox(rcp::dialogs::IDOK, &title);
    EXPECT_EQ(rcp::dialogs::SystemMessageBox(L"加载工程属性配置文件失败！", L"加载失败",
                                             rcp::dialogs::MB_OK | rcp::dialogs::MB_ICONWARNING),
              rcp::dialogs::IDOK);
    EXPECT_EQ(title, L"加载失败");
}

// Standard error of the calls in fn, captured through a temporary file.
std::string CaptureStderr(const std::function<void()>& fn)
{
    std::fflush(stderr);
    char path[] = "/tmp/qxstderr-XXXXXX";
    int file = ::mkstemp(path);
    int saved = ::dup(2);
    ::dup2(file, 2);
    fn();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text;
    char buffer[512];
    ::lseek(file, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(file);
    ::unlink(path);
    return text;
}

TEST_F(MessageBoxes, NonInteractiveModePrintsTitleAndTextAndAnswersOk)
{
    corvid::SetAnswerer(corvid::Answerer::Script);
    int answer = 0;
    int system = 0;
    std::string printed = CaptureStderr([&] {
        MessageBoxW box(nullptr, ICON_WARNING | OK | CANCEL);
        box.setTitle(L"新建工程");
        box.setMessage(L"新建工程的必要信息不完整，请补充完整！");
        answer = box.open();
        system = rcp::dialogs::SystemMessageBox(L"文本", L"加载失败", rcp::dialogs::MB_OK);
    });
    corvid::SetAnswerer(corvid::Answerer::Driver);
    EXPECT_EQ(answer, OK);
    EXPECT_EQ(system, rcp::dialogs::IDOK);
    EXPECT_EQ(printed, "新建工程: 新建工程的必要信息不完整，请补充完整！\n加载失败: 文本\n");
}

} // namespace
