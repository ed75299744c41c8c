/*
 * Backs the ProgressBar control with a QProgressBar kept in the control's peer. Each accessor
 * fetches the widget anew through BarOf; without one, setters do nothing and getters answer 0.
 */
#include "rcp/widgets/ProgressBar.h"

#include "ControlPeer.h"
#include "GuiSupport.h"
#include "rcp/widgets/Composite.h"

#include <QProgressBar>

#include <algorithm>

namespace rcp::widgets {

namespace {

std::unique_ptr<ControlPeer> NewProgressBar(Composite* parent, int)
{
    QWidget* parentWidget = ParentWidget(parent);
    if (!parentWidget)
        return MakePeer(nullptr);
    // Qt widgets may only be created on the GUI thread, so this comes before the constructor.
    corvid::gui::AssertGuiThread("ProgressBar");
    auto* bar = new QProgressBar(parentWidget);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->show();
    return MakePeer(bar);
}

QProgressBar* BarOf(const Control* control)
{
    return qobject_cast<QProgressBar*>(control->peer()->widget.data());
}

} // namespace

ProgressBar::ProgressBar(Composite* parent, int style) : Control(NewProgressBar(parent, style)) {}
ProgressBar::ProgressBar(std::unique_ptr<ControlPeer> peer) : Control(std::move(peer)) {}
ProgressBar::~ProgressBar() = default;

void ProgressBar::setRange(int low, int high)
{
    if (QProgressBar* bar = BarOf(this))
        bar->setRange(low, high < low ? low : high);
}

int ProgressBar::getMinimum() const
{
    QProgressBar* bar = BarOf(this);
    return bar ? bar->minimum() : 0;
}

int ProgressBar::getMaximum() const
{
    QProgressBar* bar = BarOf(this);
    return bar ? bar->maximum() : 0;
}

void ProgressBar::setSelection(int position)
{
    if (QProgressBar* bar = BarOf(this))
        bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

int ProgressBar::getSelection() const
{
    QProgressBar* bar = BarOf(this);
    // Qt resets the value to minimum - 1 when a new range excludes it: after 50 to 100 replaces 0
    // to 100 at value 0, Qt holds 49 and this answers 50.
    return bar ? std::max(bar->value(), bar->minimum()) : 0;
}

} // namespace rcp::widgets
