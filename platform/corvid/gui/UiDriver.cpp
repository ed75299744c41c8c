#include "corvid/UiDriver.h"

#include "GuiSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <deque>

namespace corvid {

using gui::Q;
using gui::W;

namespace {

QWidget* WidgetOf(void* handle)
{
    return static_cast<QWidget*>(handle);
}

QString Plain(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    return text;
}

QWidget* ControlById(QWidget* window, int id)
{
    for (QWidget* child : window->findChildren<QWidget*>()) {
        QVariant value = child->property("qx.id");
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

void ClickLater(QAbstractButton* button)
{
    QMetaObject::invokeMethod(button, [b = QPointer<QAbstractButton>(button)] {
        if (b)
            b->click();
    }, Qt::QueuedConnection);
}

void CloseAllModals()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            QMetaObject::invokeMethod(dialog, [d = QPointer<QDialog>(dialog)] {
                if (d)
                    d->done(QDialog::Rejected);
            }, Qt::QueuedConnection);
        else
            w->close();
    }
}

} // namespace

std::wstring ModalWindow::kind() const
{
    QWidget* w = WidgetOf(m_widget);
    if (qobject_cast<QMessageBox*>(w))
        return L"messagebox";
    if (qobject_cast<QFileDialog*>(w))
        return L"filedialog";
    if (w && w->objectName() == QStringLiteral("wizard.dialog"))
        return L"wizard";
    return L"dialog";
}

std::wstring ModalWindow::title() const
{
    return W(WidgetOf(m_widget)->windowTitle());
}

std::wstring ModalWindow::text() const
{
    auto* box = qobject_cast<QMessageBox*>(WidgetOf(m_widget));
    return box ? W(box->text()) : std::wstring();
}

std::vector<std::wstring> ModalWindow::buttons() const
{
    std::vector<std::wstring> texts;
    QWidget* w = WidgetOf(m_widget);
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        for (QAbstractButton* button : box->buttons())
            texts.push_back(W(button->text()));
        return texts;
    }
    for (QPushButton* button : w->findChildren<QPushButton*>())
        texts.push_back(W(button->text()));
    return texts;
}

int ModalWindow::templateId() const
{
    QVariant value = WidgetOf(m_widget)->property("qx.templateId");
    return value.isValid() ? value.toInt() : -1;
}

bool ModalWindow::onGuiThread() const
{
    return WidgetOf(m_widget)->thread() == qApp->thread();
}

bool ModalWindow::press(const std::wstring& button)
{
    QString wanted = Q(button);
    for (QAbstractButton* b : WidgetOf(m_widget)->findChildren<QAbstractButton*>()) {
        if (b->objectName() == wanted || Plain(b->text()) == Plain(wanted)) {
            if (!b->isEnabled() || !b->isVisible())
                return false;
            ClickLater(b);
            return true;
        }
    }
    return false;
}

bool ModalWindow::pressAnswer(int answer)
{
    auto* box = qobject_cast<QMessageBox*>(WidgetOf(m_widget));
    if (!box)
        return false;
    for (QAbstractButton* b : box->buttons()) {
        if (b->property("qx.answer").toInt() == answer) {
            ClickLater(b);
            return true;
        }
    }
    return false;
}

bool ModalWindow::click(int controlId)
{
    auto* button = qobject_cast<QAbstractButton*>(ControlById(WidgetOf(m_widget), controlId));
    if (!button || !button->isEnabled())
        return false;
    ClickLater(button);
    return true;
}

bool ModalWindow::setText(int controlId, const std::wstring& text)
{
    QWidget* control = ControlById(WidgetOf(m_widget), controlId);
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        // Typed as an input method commits it, which works for any script.
        line->setFocus();
        line->clear();
        QInputMethodEvent event;
        event.setCommitString(Q(text));
        QApplication::sendEvent(line, &event);
        return line->text() == Q(text);
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(Q(text));
        return true;
    }
    return false;
}

std::wstring ModalWindow::controlText(int controlId) const
{
    QWidget* control = ControlById(WidgetOf(m_widget), controlId);
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return W(line->text());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        return W(plain->toPlainText());
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return W(button->text());
    return {};
}

bool ModalWindow::chooseFile(const std::string& posixPath)
{
    auto* dialog = qobject_cast<QFileDialog*>(WidgetOf(m_widget));
    if (!dialog)
        return false;
    QString path = QString::fromStdString(posixPath);
    QMetaObject::invokeMethod(dialog, [d = QPointer<QFileDialog>(dialog), path] {
        if (!d)
            return;
        d->selectFile(path);
        // selectFile leaves the name field alone while it has the focus (it has, in a
        // shown dialog): type the path there as a user would.
        if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        // accept() is protected: finish as a click on the dialog's Open button would.
        QMetaObject::invokeMethod(d.data(), "accept", Qt::DirectConnection);
    }, Qt::QueuedConnection);
    return true;
}

bool ModalWindow::close()
{
    auto* dialog = qobject_cast<QDialog*>(WidgetOf(m_widget));
    if (!dialog)
        return false;
    QMetaObject::invokeMethod(dialog, [d = QPointer<QDialog>(dialog)] {
        if (d)
            d->reject();
    }, Qt::QueuedConnection);
    return true;
}

struct UiDriver::State {
    std::deque<Step> steps;
    int done = 0;
    bool timedOut = false;
    QPointer<QWidget> lastHandled;
    bool coveredSince = false;
    std::vector<std::wstring> seen;
    QTimer* poll = nullptr;
    QTimer* watchdog = nullptr;

    void Tick()
    {
        if (timedOut) {
            CloseAllModals();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || steps.empty())
            return;
        if (modal != lastHandled.data() && lastHandled) {
            // Another modal window covers the one handled last; when it comes back it counts as new.
            coveredSince = true;
        }
        if (modal == lastHandled.data() && !coveredSince)
            return;
        ModalWindow window(modal);
        if (!steps.front()(window))
            return;
        seen.push_back(window.kind() + L": " + window.title() + L": " + window.text());
        steps.pop_front();
        ++done;
        lastHandled = modal;
        coveredSince = false;
    }
};

UiDriver::UiDriver(int watchdogMilliseconds) : m_state(std::make_unique<State>())
{
    gui::AssertGuiThread("UiDriver");
    State* state = m_state.get();
    state->poll = new QTimer();
    state->poll->setInterval(10);
    QObject::connect(state->poll, &QTimer::timeout, [state] { state->Tick(); });
    state->poll->start();
    state->watchdog = new QTimer();
    state->watchdog->setSingleShot(true);
    QObject::connect(state->watchdog, &QTimer::timeout, [state] {
        state->timedOut = true;
        CloseAllModals();
    });
    state->watchdog->start(watchdogMilliseconds);
}

UiDriver::~UiDriver()
{
    delete m_state->poll;
    delete m_state->watchdog;
}

UiDriver& UiDriver::then(Step step)
{
    m_state->steps.push_back(std::move(step));
    return *this;
}

UiDriver& UiDriver::answerMessageBox(int answer, std::wstring* title, std::wstring* text)
{
    return then([answer, title, text](ModalWindow& window) {
        if (window.kind() != L"messagebox")
            return false;
        if (title)
            *title = window.title();
        if (text)
            *text = window.text();
        return window.pressAnswer(answer);
    });
}

int UiDriver::stepsDone() const
{
    return m_state->done;
}

bool UiDriver::allDone() const
{
    return m_state->steps.empty();
}

bool UiDriver::timedOut() const
{
    return m_state->timedOut;
}

std::vector<std::wstring> UiDriver::seen() const
{
    return m_state->seen;
}

} // namespace corvid
