#include "rcp/widgets/Text.h"

#include "ControlPeer.h"
#include "GuiSupport.h"
#include "rcp/widgets/Composite.h"
#include "rcp/widgets/Style.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace rcp::widgets {

namespace {

std::unique_ptr<ControlPeer> NewText(Composite* parent, int style)
{
    QWidget* parentWidget = ParentWidget(parent);
    if (!parentWidget)
        return MakePeer(nullptr);
    corvid::gui::AssertGuiThread("Text");
    QWidget* widget = nullptr;
    if (style & MULTI) {
        auto* edit = new QPlainTextEdit(parentWidget);
        edit->setReadOnly((style & READ_ONLY) != 0);
        edit->setLineWrapMode((style & WRAP) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        edit->setVerticalScrollBarPolicy((style & V_SCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((style & H_SCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (!(style & BORDER))
            edit->setFrameShape(QFrame::NoFrame);
        widget = edit;
    } else {
        auto* edit = new QLineEdit(parentWidget);
        edit->setReadOnly((style & READ_ONLY) != 0);
        edit->setFrame((style & BORDER) != 0);
        if (style & PASSWORD)
            edit->setEchoMode(QLineEdit::Password);
        Qt::Alignment horizontal = (style & CENTER) ? Qt::AlignHCenter : (style & RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
        edit->setAlignment(horizontal | Qt::AlignVCenter);
        widget = edit;
    }
    widget->show();
    return MakePeer(widget);
}

} // namespace

Text::Text(Composite* parent, int style) : Control(NewText(parent, style)) {}
Text::Text(std::unique_ptr<ControlPeer> peer) : Control(std::move(peer)) {}
Text::~Text() = default;

std::wstring Text::getText() const
{
    return Control::getText();
}

void Text::setText(const std::wstring& text)
{
    Control::setText(text);
}

void Text::setEditable(bool editable)
{
    QWidget* w = peer()->widget;
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setReadOnly(!editable);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setReadOnly(!editable);
}

bool Text::getEditable() const
{
    QWidget* w = peer()->widget;
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return !line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    return false;
}

bool Text::isMultiLine() const
{
    return qobject_cast<QPlainTextEdit*>(peer()->widget.data()) != nullptr;
}

bool Text::isPassword() const
{
    auto* line = qobject_cast<QLineEdit*>(peer()->widget.data());
    return line && line->echoMode() == QLineEdit::Password;
}

} // namespace rcp::widgets
