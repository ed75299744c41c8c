#include "rcp/dialogs/ModuleDialog.h"

#include "ControlPeer.h"
#include "GuiSupport.h"
#include "ModuleDialogPeer.h"
#include "ModuleRegistry.h"
#include "TemplateBuilder.h"
#include "rcp/widgets/ProgressBar.h"
#include "sof/framework/Logger.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <thread>

namespace rcp::dialogs {

using corvid::gui::IsGuiThread;
using corvid::gui::RunOnGuiThread;
namespace rc = corvid::gui::rc;

namespace {

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 123);

class PostedMessage : public QEvent {
public:
    explicit PostedMessage(unsigned message) : QEvent(kPostedMessage), m_message(message) {}
    unsigned message() const { return m_message; }

private:
    unsigned m_message;
};

} // namespace

void ModuleDialogPeer::Command(int id)
{
    if (ended)
        return;
    if (!owner->OnCommand(id) && (id == IDOK || id == IDCANCEL))
        End(id);
}

void ModuleDialogPeer::End(int value)
{
    if (ended)
        return;
    ended = true;
    result = value;
    if (window && window->isVisible())
        window->QDialog::done(value);
}

ModuleWindow::ModuleWindow(ModuleDialogPeer* peer, QWidget* owner) : QDialog(owner), m_peer(peer) {}

void ModuleWindow::done(int value)
{
    // Ended from outside (for example by the UI driver's watchdog): as Cancel.
    if (!m_peer->ended) {
        m_peer->ended = true;
        m_peer->result = IDCANCEL;
    }
    QDialog::done(value);
}

void ModuleWindow::reject()
{
    m_peer->Command(IDCANCEL);
}

void ModuleWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_peer->Command(IDCANCEL);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        int id = IDOK;
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        if (focused && focused->property("qx.id").isValid()) {
            id = focused->property("qx.id").toInt();
        } else {
            for (QPushButton* button : findChildren<QPushButton*>())
                if (button->isDefault() && button->property("qx.id").isValid())
                    id = button->property("qx.id").toInt();
        }
        m_peer->Command(id);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModuleWindow::closeEvent(QCloseEvent* event)
{
    if (m_peer->ended) {
        event->accept();
        return;
    }
    event->ignore();
    m_peer->Command(IDCANCEL);
}

void ModuleWindow::customEvent(QEvent* event)
{
    if (event->type() != kPostedMessage)
        return;
    unsigned message = static_cast<PostedMessage*>(event)->message();
    {
        std::lock_guard lock(m_peer->mutex);
        int& count = m_peer->pending[message];
        if (count > 0)
            --count;
    }
    m_peer->owner->OnMessage(message);
}

ModuleDialog::ModuleDialog() : m_peer(std::make_unique<ModuleDialogPeer>())
{
    m_peer->owner = this;
}

ModuleDialog::~ModuleDialog() = default;

bool ModuleDialog::OnCommand(int)
{
    return false;
}

int ModuleDialog::DoModal(HINSTANCE instance, int templateId)
{
    ModuleDialogPeer& peer = *m_peer;
    if (!IsGuiThread() || peer.running)
        return -1;
    const corvid::gui::DialogTemplate* dialog = corvid::gui::FindDialogTemplate(instance, templateId);
    if (!dialog) {
        sof::framework::LoggerFactory::getLogger(L"AutoUICreate")
            ->log(1, L"[ModuleDialog#DoModal] No dialog template %1 in module %2", std::to_wstring(templateId),
                  instance ? corvid::gui::ModuleName(instance) : std::wstring(L"(none)"));
        return -1;
    }

    auto* window = new ModuleWindow(&peer, corvid::gui::ActiveWindow());
    window->setObjectName(QStringLiteral("module.dialog.%1").arg(templateId));
    window->setProperty("qx.templateId", templateId);
    window->setProperty("qx.windowStyle", static_cast<uint>(dialog->style));
    Qt::WindowFlags flags = (dialog->exStyle & rc::WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Dialog;
    if (!(dialog->style & rc::WS_CAPTION))
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    if (dialog->exStyle & rc::WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    window->setWindowFlags(flags);
    window->setFont(corvid::gui::DialogFont(dialog));
    window->setWindowTitle(corvid::gui::Q(dialog->caption));

    QSize clientSize = corvid::gui::TemplatePixelSize(*dialog);
    QWidget* client = window;
    int frame = 0;
    if ((flags & Qt::FramelessWindowHint) && (dialog->style & (rc::DS_MODALFRAME | rc::WS_BORDER))) {
        // Without a caption the window manager draws no frame: draw the modal frame here.
        auto* border = new QFrame(window);
        border->setFrameStyle(QFrame::Panel | QFrame::Raised);
        border->setLineWidth(2);
        frame = border->frameWidth();
        border->setGeometry(0, 0, clientSize.width() + 2 * frame, clientSize.height() + 2 * frame);
        client = new QWidget(border);
        client->setGeometry(frame, frame, clientSize.width(), clientSize.height());
    }
    QSize windowSize = clientSize + QSize(2 * frame, 2 * frame);
    if (dialog->style & rc::WS_THICKFRAME)
        window->resize(windowSize);
    else
        window->setFixedSize(windowSize);

    peer.window = window;
    peer.client = client;
    peer.dialog = dialog;
    peer.ended = false;
    peer.result = -1;
    peer.running = true;
    peer.shell = std::make_shared<rcp::widgets::Shell>(rcp::widgets::MakePeer(window));
    for (auto& control : corvid::gui::BuildTemplateControls(client, *dialog)) {
        int id = control->getId();
        if (auto* button = qobject_cast<QAbstractButton*>(control->peer()->widget.data()))
            QObject::connect(button, &QAbstractButton::clicked, window, [this, id] { m_peer->Command(id); });
        if (id != -1 && !peer.controls.count(id))
            peer.controls[id] = control;
    }
    {
        std::lock_guard lock(peer.mutex);
        peer.postTarget = window;
        peer.pending.clear();
    }

    OnCreateChrome();
    OnInitDialog();
    if (!peer.ended) {
        window->setWindowModality(Qt::ApplicationModal);
        corvid::gui::PrepareToShow(*window);
        window->exec();
    }

    for (auto& [id, timer] : peer.timers)
        delete timer;
    peer.timers.clear();
    {
        std::lock_guard lock(peer.mutex);
        peer.postTarget = nullptr;
        peer.pending.clear();
    }
    peer.controls.clear();
    peer.shell.reset();
    peer.running = false;
    peer.client = nullptr;
    peer.dialog = nullptr;
    delete window;
    return peer.result;
}

void ModuleDialog::EndDialog(int result)
{
    RunOnGuiThread([&] {
        if (m_peer->running)
            m_peer->End(result);
    });
}

bool ModuleDialog::IsRunning() const
{
    return m_peer->running && !m_peer->ended;
}

bool ModuleDialog::SetTimer(int timerId, int milliseconds)
{
    bool ok = false;
    RunOnGuiThread([&] {
        ModuleDialogPeer& peer = *m_peer;
        if (!peer.running || !peer.window)
            return;
        QTimer*& timer = peer.timers[timerId];
        if (!timer) {
            timer = new QTimer(peer.window);
            QObject::connect(timer, &QTimer::timeout, peer.window, [this, timerId] {
                if (m_peer->running && !m_peer->ended)
                    m_peer->owner->OnTimer(timerId);
            });
        }
        timer->start(std::max(0, milliseconds));
        ok = true;
    });
    return ok;
}

bool ModuleDialog::KillTimer(int timerId)
{
    bool ok = false;
    RunOnGuiThread([&] {
        auto it = m_peer->timers.find(timerId);
        if (it == m_peer->timers.end())
            return;
        delete it->second;
        m_peer->timers.erase(it);
        ok = true;
    });
    return ok;
}

void ModuleDialog::PostMessage(unsigned message)
{
    std::lock_guard lock(m_peer->mutex);
    if (!m_peer->postTarget)
        return;
    ++m_peer->pending[message];
    QCoreApplication::postEvent(m_peer->postTarget, new PostedMessage(message));
}

void ModuleDialog::PumpMessages(unsigned marker)
{
    if (!IsGuiThread())
        return;
    for (int round = 0; round < 1000; ++round) {
        {
            std::lock_guard lock(m_peer->mutex);
            auto it = m_peer->pending.find(marker);
            if (it == m_peer->pending.end() || it->second <= 0)
                return;
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void PumpMessagesUntil(const std::function<bool()>& done)
{
    if (done())
        return;
    if (!IsGuiThread()) {
        while (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    loop.exec();
}

std::wstring ModuleDialog::GetDlgItemText(int id) const
{
    std::wstring text;
    RunOnGuiThread([&] {
        auto it = m_peer->controls.find(id);
        if (m_peer->running && it != m_peer->controls.end())
            text = it->second->getText();
    });
    return text;
}

void ModuleDialog::SetDlgItemText(int id, const std::wstring& text)
{
    RunOnGuiThread([&] {
        auto it = m_peer->controls.find(id);
        if (m_peer->running && it != m_peer->controls.end())
            it->second->setText(text);
    });
}

void ModuleDialog::SetDlgItemLimitText(int id, int units)
{
    RunOnGuiThread([&] {
        auto it = m_peer->controls.find(id);
        if (!m_peer->running || it == m_peer->controls.end() || !it->second->peer())
            return;
        if (auto* edit = qobject_cast<QLineEdit*>(it->second->peer()->widget.data()))
            edit->setMaxLength(std::max(units, 0));
    });
}

namespace {

template <class Fn>
void WithBar(const ModuleDialogPeer& peer, int id, Fn fn)
{
    RunOnGuiThread([&] {
        auto it = peer.controls.find(id);
        if (!peer.running || it == peer.controls.end())
            return;
        if (auto bar = tessel::dynamic_share_cast<rcp::widgets::ProgressBar>(it->second))
            fn(*bar);
    });
}

} // namespace

void ModuleDialog::SetProgressRange(int id, int low, int high)
{
    WithBar(*m_peer, id, [&](rcp::widgets::ProgressBar& bar) { bar.setRange(low, high); });
}

void ModuleDialog::SetProgressPos(int id, int position)
{
    WithBar(*m_peer, id, [&](rcp::widgets::ProgressBar& bar) { bar.setSelection(position); });
}

int ModuleDialog::GetProgressPos(int id) const
{
    int value = 0;
    WithBar(*m_peer, id, [&](rcp::widgets::ProgressBar& bar) { value = bar.getSelection(); });
    return value;
}

int ModuleDialog::GetProgressMax(int id) const
{
    int value = 0;
    WithBar(*m_peer, id, [&](rcp::widgets::ProgressBar& bar) { value = bar.getMaximum(); });
    return value;
}

int ModuleDialog::GetProgressMin(int id) const
{
    int value = 0;
    WithBar(*m_peer, id, [&](rcp::widgets::ProgressBar& bar) { value = bar.getMinimum(); });
    return value;
}

void ModuleDialog::CenterOnOwner()
{
    RunOnGuiThread([&] {
        QWidget* window = m_peer->window;
        if (!window)
            return;
        QRect area;
        if (QWidget* owner = window->parentWidget())
            area = owner->window()->frameGeometry();
        else if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        QRect frame = window->frameGeometry();
        frame.moveCenter(area.center());
        window->move(frame.topLeft());
    });
}

bool ModuleDialog::IsWindowVisible() const
{
    bool visible = false;
    RunOnGuiThread([&] { visible = m_peer->window && m_peer->window->isVisible(); });
    return visible;
}

tessel::share_ptr<rcp::widgets::Control> ModuleDialog::GetDlgItem(int id) const
{
    corvid::gui::AssertGuiThread("ModuleDialog::GetDlgItem");
    auto it = m_peer->controls.find(id);
    return it == m_peer->controls.end() ? nullptr : it->second;
}

tessel::share_ptr<rcp::widgets::Shell> ModuleDialog::GetShell() const
{
    corvid::gui::AssertGuiThread("ModuleDialog::GetShell");
    return m_peer->running ? m_peer->shell : nullptr;
}

} // namespace rcp::dialogs
