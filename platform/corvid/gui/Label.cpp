#include "rcp/widgets/Label.h"

#include "ControlPeer.h"
#include "GuiSupport.h"
#include "ImagePeer.h"
#include "corvid/GuiEnvironment.h"
#include "rcp/widgets/Composite.h"
#include "rcp/widgets/Style.h"

#include <QLabel>
#include <QPixmap>

namespace rcp::widgets {

namespace {

std::unique_ptr<ControlPeer> NewLabel(Composite* parent, int style)
{
    QWidget* parentWidget = ParentWidget(parent);
    if (!parentWidget)
        return MakePeer(nullptr);
    corvid::gui::AssertGuiThread("Label");
    auto* label = new QLabel(parentWidget);
    label->setWordWrap((style & WRAP) != 0);
    Qt::Alignment horizontal = (style & CENTER) ? Qt::AlignHCenter : (style & RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignTop);
    if (style & BORDER)
        label->setFrameShape(QFrame::Box);
    label->show();
    return MakePeer(label);
}

} // namespace

Label::Label(Composite* parent, int style) : Control(NewLabel(parent, style)) {}
Label::Label(std::unique_ptr<ControlPeer> peer) : Control(std::move(peer)) {}
Label::~Label() = default;

void Label::setImage(const tessel::share_ptr<Image>& image)
{
    auto* label = qobject_cast<QLabel*>(peer()->widget.data());
    if (!label)
        return;
    corvid::gui::AssertGuiThread("Label::setImage");
    m_image = image;
    // A window nobody sees is never drawn: its picture is neither read nor scaled.
    if (corvid::WindowsUnseen())
        return;
    if (!image || image->isNull()) {
        QString text = label->text();
        label->setPixmap(QPixmap());
        label->setText(text);
        return;
    }
    QImage picture = image->peer()->picture();
    QSize room = label->contentsRect().size();
    if (room.width() > 0 && room.height() > 0 &&
        (picture.width() > room.width() || picture.height() > room.height()))
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(QPixmap::fromImage(picture));
}

tessel::share_ptr<Image> Label::getImage() const
{
    return m_image;
}

} // namespace rcp::widgets
