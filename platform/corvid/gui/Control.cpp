#include "rcp/widgets/Control.h"

#include "ControlPeer.h"
#include "GuiSupport.h"
#include "rcp/widgets/Composite.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace rcp::widgets {

using corvid::gui::Q;
using corvid::gui::W;

std::unique_ptr<ControlPeer> MakePeer(QWidget* widget)
{
    auto peer = std::make_unique<ControlPeer>();
    peer->widget = widget;
    if (widget) {
        QVariant id = widget->property("qx.id");
        peer->id = id.isValid() ? id.toInt() : -1;
    }
    return peer;
}

QWidget* ParentWidget(Composite* parent)
{
    return parent && parent->peer() ? parent->peer()->widget.data() : nullptr;
}

Control::Control(std::unique_ptr<ControlPeer> peer) : m_peer(std::move(peer))
{
    if (!m_peer)
        m_peer = std::make_unique<ControlPeer>();
}

Control::~Control() = default;

bool Control::isDisposed() const
{
    return m_peer->widget.isNull();
}

int Control::getId() const
{
    return m_peer->id;
}

std::wstring Control::getText() const
{
    QWidget* w = m_peer->widget;
    if (!w)
        return {};
    corvid::gui::AssertGuiThread("Control::getText");
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return W(combo->currentText());
    if (auto* label = qobject_cast<QLabel*>(w))
        return W(label->text());
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return W(group->title());
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return W(button->text());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return W(edit->text());
    if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        QString plain = text->toPlainText();
        plain.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return W(plain);
    }
    return W(w->windowTitle());
}

void Control::setText(const std::wstring& text)
{
    QWidget* w = m_peer->widget;
    if (!w)
        return;
    corvid::gui::AssertGuiThread("Control::setText");
    QString value = Q(text);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QSignalBlocker block(combo);
        if (combo->isEditable()) {
            combo->setEditText(value);
        } else {
            int index = combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
            combo->setCurrentIndex(index);
        }
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(value);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(value);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        plain->setPlainText(value);
    } else {
        w->setWindowTitle(value);
    }
}

void Control::setVisible(bool visible)
{
    if (QWidget* w = m_peer->widget) {
        corvid::gui::AssertGuiThread("Control::setVisible");
        w->setVisible(visible);
    }
}

bool Control::getVisible() const
{
    QWidget* w = m_peer->widget;
    return w && !w->isHidden();
}

bool Control::isVisible() const
{
    QWidget* w = m_peer->widget;
    return w && w->isVisible();
}

void Control::setEnabled(bool enabled)
{
    if (QWidget* w = m_peer->widget) {
        corvid::gui::AssertGuiThread("Control::setEnabled");
        w->setEnabled(enabled);
    }
}

bool Control::getEnabled() const
{
    QWidget* w = m_peer->widget;
    return w && w->isEnabled();
}

void Control::setBounds(const Rect& bounds)
{
    if (QWidget* w = m_peer->widget) {
        corvid::gui::AssertGuiThread("Control::setBounds");
        w->setGeometry(bounds.x, bounds.y, std::max(0, bounds.width), std::max(0, bounds.height));
    }
}

Rect Control::getBounds() const
{
    QWidget* w = m_peer->widget;
    if (!w)
        return {};
    QRect r = w->geometry();
    return Rect{r.x(), r.y(), r.width(), r.height()};
}

void Control::setBackground(Color color)
{
    QWidget* w = m_peer->widget;
    if (!w)
        return;
    corvid::gui::AssertGuiThread("Control::setBackground");
    m_peer->background = color;
    QColor qcolor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, qcolor);
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w))
        palette.setColor(QPalette::Base, qcolor);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->viewport()->setAutoFillBackground(true);
}

Color Control::getBackground() const
{
    return m_peer->widget ? m_peer->background : kNoBackground;
}

void Control::setToolTipText(const std::wstring& text)
{
    if (QWidget* w = m_peer->widget)
        w->setToolTip(Q(text));
}

std::wstring Control::getToolTipText() const
{
    QWidget* w = m_peer->widget;
    return w ? W(w->toolTip()) : std::wstring();
}

bool Control::setFocus()
{
    QWidget* w = m_peer->widget;
    if (!w || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
        return false;
    corvid::gui::AssertGuiThread("Control::setFocus");
    w->setFocus(Qt::OtherFocusReason);
    return true;
}

int Control::getTextWidth(const std::wstring& text) const
{
    QWidget* w = m_peer->widget;
    if (!w)
        return 0;
    return QFontMetrics(w->font()).horizontalAdvance(Q(text));
}

void Control::setThemeClass(const std::wstring& themeClass)
{
    if (!m_peer->widget)
        return;
    m_peer->theme = themeClass;
    if (themeClass == L"rcp.BackgroundWhiteComposite")
        setBackground(0xFFFFFFu);
}

std::wstring Control::getThemeClass() const
{
    return m_peer->theme;
}

namespace {

enum class Heard { Selected, DefaultSelected, Modified };

void Notify(Control* control, Heard heard)
{
    // A listener may add or remove listeners; work on a copy.
    std::vector<tessel::share_ptr<SelectionListener>> listeners = control->peer()->listeners;
    for (const auto& listener : listeners) {
        SelectionEvent event;
        event.widget = control;
        switch (heard) {
        case Heard::Selected: listener->widgetSelected(event); break;
        case Heard::DefaultSelected: listener->widgetDefaultSelected(event); break;
        case Heard::Modified: listener->widgetModified(event); break;
        }
    }
}

} // namespace

void Control::addSelectionListener(const tessel::share_ptr<SelectionListener>& listener)
{
    QWidget* w = m_peer->widget;
    if (!listener || !w)
        return;
    corvid::gui::AssertGuiThread("Control::addSelectionListener");
    m_peer->listeners.push_back(listener);
    if (m_peer->connected)
        return;
    m_peer->connected = true;
    Control* self = this;
    auto& connections = m_peer->connections;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        connections.push_back(
            QObject::connect(combo, &QComboBox::activated, [self](int) { Notify(self, Heard::Selected); }));
        if (combo->lineEdit()) {
            connections.push_back(QObject::connect(combo->lineEdit(), &QLineEdit::returnPressed,
                                                   [self] { Notify(self, Heard::DefaultSelected); }));
            // textEdited: what the user types, not what the program sets.
            connections.push_back(QObject::connect(combo->lineEdit(), &QLineEdit::textEdited,
                                                   [self](const QString&) { Notify(self, Heard::Modified); }));
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        connections.push_back(
            QObject::connect(button, &QAbstractButton::clicked, [self] { Notify(self, Heard::Selected); }));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        connections.push_back(
            QObject::connect(edit, &QLineEdit::returnPressed, [self] { Notify(self, Heard::DefaultSelected); }));
    }
}

void Control::removeSelectionListener(const tessel::share_ptr<SelectionListener>& listener)
{
    auto& listeners = m_peer->listeners;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

} // namespace rcp::widgets
