#include "rcp/widgets/Button.h"

#include "ControlPeer.h"
#include "GuiSupport.h"
#include "rcp/widgets/Composite.h"
#include "rcp/widgets/Style.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace rcp::widgets {

namespace {

std::unique_ptr<ControlPeer> NewButton(Composite* parent, int style)
{
    QWidget* parentWidget = ParentWidget(parent);
    if (!parentWidget)
        return MakePeer(nullptr);
    corvid::gui::AssertGuiThread("Button");
    QAbstractButton* button = nullptr;
    if (style & RADIO) {
        button = new QRadioButton(parentWidget);
    } else if (style & CHECK) {
        button = new QCheckBox(parentWidget);
    } else {
        auto* push = new QPushButton(parentWidget);
        push->setAutoDefault(false);
        button = push;
    }
    button->show();
    return MakePeer(button);
}

} // namespace

Button::Button(Composite* parent, int style) : Control(NewButton(parent, style)) {}
Button::Button(std::unique_ptr<ControlPeer> peer) : Control(std::move(peer)) {}
Button::~Button() = default;

bool Button::isRadio() const
{
    return qobject_cast<QRadioButton*>(peer()->widget.data()) != nullptr;
}

bool Button::isCheck() const
{
    return qobject_cast<QCheckBox*>(peer()->widget.data()) != nullptr;
}

bool Button::isPush() const
{
    return qobject_cast<QPushButton*>(peer()->widget.data()) != nullptr;
}

void Button::setSelection(bool selected)
{
    auto* button = qobject_cast<QAbstractButton*>(peer()->widget.data());
    if (!button || !button->isCheckable())
        return;
    corvid::gui::AssertGuiThread("Button::setSelection");
    if (selected || !button->isChecked()) {
        button->setChecked(selected);
        return;
    }
    // An exclusive button cannot be unchecked directly: lift the exclusion for the change.
    if (QButtonGroup* group = button->group()) {
        bool exclusive = group->exclusive();
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(exclusive);
    } else {
        bool autoExclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(autoExclusive);
    }
}

bool Button::getSelection() const
{
    auto* button = qobject_cast<QAbstractButton*>(peer()->widget.data());
    return button && button->isCheckable() && button->isChecked();
}

} // namespace rcp::widgets
