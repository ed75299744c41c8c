#include "rcp/widgets/Composite.h"

#include "ControlPeer.h"
#include "GuiSupport.h"
#include "rcp/widgets/Style.h"

#include <QFrame>

namespace rcp::widgets {

namespace {

std::unique_ptr<ControlPeer> NewComposite(Composite* parent, int style)
{
    QWidget* parentWidget = ParentWidget(parent);
    if (!parentWidget)
        return MakePeer(nullptr);
    corvid::gui::AssertGuiThread("Composite");
    auto* frame = new QFrame(parentWidget);
    frame->setFrameShape((style & BORDER) ? QFrame::Box : QFrame::NoFrame);
    frame->show();
    return MakePeer(frame);
}

} // namespace

Composite::Composite(Composite* parent, int style) : Control(NewComposite(parent, style)) {}
Composite::Composite(std::unique_ptr<ControlPeer> peer) : Control(std::move(peer)) {}
Composite::~Composite() = default;

} // namespace rcp::widgets
