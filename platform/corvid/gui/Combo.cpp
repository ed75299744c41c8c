#include "rcp/widgets/Combo.h"

#include "ControlPeer.h"
#include "DropDownList.h"
#include "GuiSupport.h"
#include "rcp/widgets/Composite.h"
#include "rcp/widgets/Style.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace rcp::widgets {

using corvid::gui::Q;
using corvid::gui::W;

namespace {

std::unique_ptr<ControlPeer> NewCombo(Composite* parent, int style)
{
    QWidget* parentWidget = ParentWidget(parent);
    if (!parentWidget)
        return MakePeer(nullptr);
    corvid::gui::AssertGuiThread("Combo");
    auto* combo = new corvid::gui::DropDownList(parentWidget);
    if (!(style & READ_ONLY))
        combo->makeEditable();
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->show();
    return MakePeer(combo);
}

QComboBox* ComboOf(const Control* control)
{
    QComboBox* combo = qobject_cast<QComboBox*>(control->peer()->widget.data());
    if (combo)
        corvid::gui::AssertGuiThread("Combo");
    return combo;
}

} // namespace

Combo::Combo(Composite* parent, int style) : Control(NewCombo(parent, style)) {}
Combo::Combo(std::unique_ptr<ControlPeer> peer) : Control(std::move(peer)) {}
Combo::~Combo() = default;

bool Combo::isDropDownList() const
{
    QComboBox* combo = ComboOf(this);
    return combo && !combo->isEditable();
}

void Combo::add(const std::wstring& item)
{
    if (QComboBox* combo = ComboOf(this)) {
        QSignalBlocker block(combo);
        bool wasEmpty = combo->count() == 0;
        combo->addItem(Q(item));
        // Adding never selects, as on Windows.
        if (wasEmpty && !combo->isEditable())
            combo->setCurrentIndex(-1);
    }
}

void Combo::setItems(const std::vector<std::wstring>& items)
{
    removeAll();
    for (const std::wstring& item : items)
        add(item);
}

std::vector<std::wstring> Combo::getItems() const
{
    std::vector<std::wstring> items;
    if (QComboBox* combo = ComboOf(this))
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(W(combo->itemText(i)));
    return items;
}

std::wstring Combo::getItem(int index) const
{
    QComboBox* combo = ComboOf(this);
    if (!combo || index < 0 || index >= combo->count())
        return {};
    return W(combo->itemText(index));
}

int Combo::getItemCount() const
{
    QComboBox* combo = ComboOf(this);
    return combo ? combo->count() : 0;
}

void Combo::removeAll()
{
    if (QComboBox* combo = ComboOf(this)) {
        QSignalBlocker block(combo);
        combo->clear();
        if (combo->isEditable())
            combo->clearEditText();
    }
}

int Combo::indexOf(const std::wstring& item) const
{
    QComboBox* combo = ComboOf(this);
    return combo ? combo->findText(Q(item), Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
}

void Combo::select(int index)
{
    if (QComboBox* combo = ComboOf(this)) {
        QSignalBlocker block(combo);
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

void Combo::deselectAll()
{
    select(-1);
}

int Combo::getSelectionIndex() const
{
    QComboBox* combo = ComboOf(this);
    return combo ? combo->currentIndex() : -1;
}

std::wstring Combo::getText() const
{
    return Control::getText();
}

void Combo::setText(const std::wstring& text)
{
    Control::setText(text);
}

void Combo::setDroppedWidth(int width)
{
    if (QComboBox* combo = ComboOf(this)) {
        m_droppedWidth = width;
        if (auto* list = dynamic_cast<corvid::gui::DropDownList*>(combo))
            list->setDroppedWidth(width);
        else
            combo->view()->setMinimumWidth(width > 0 ? width : 0);
    }
}

int Combo::getDroppedWidth() const
{
    return m_droppedWidth;
}

void Combo::setExplicitChoice(bool explicitChoice)
{
    if (QComboBox* combo = ComboOf(this))
        combo->setProperty(corvid::gui::kExplicitChoiceProperty, explicitChoice);
}

bool Combo::getExplicitChoice() const
{
    QComboBox* combo = ComboOf(this);
    return combo && combo->property(corvid::gui::kExplicitChoiceProperty).toBool();
}

} // namespace rcp::widgets
