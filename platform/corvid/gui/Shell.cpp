#include "rcp/widgets/Display.h"
#include "rcp/widgets/Shell.h"

#include "ControlPeer.h"
#include "GuiSupport.h"

#include <QApplication>

namespace rcp::widgets {

Shell::Shell(std::unique_ptr<ControlPeer> peer) : Composite(std::move(peer)) {}
Shell::~Shell() = default;

unsigned Shell::getWindowStyle() const
{
    QWidget* w = peer()->widget;
    if (!w)
        return 0;
    QVariant value = w->property("qx.windowStyle");
    unsigned style = value.isValid() ? value.toUInt()
                                     : (WS_POPUP | WS_CAPTION | WS_SYSMENU |
                                        (w->minimumSize() == w->maximumSize() ? 0u : WS_THICKFRAME));
    return w->isVisible() ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE);
}

void Shell::setWindowStyle(unsigned style)
{
    QWidget* w = peer()->widget;
    if (!w)
        return;
    corvid::gui::AssertGuiThread("Shell::setWindowStyle");
    w->setProperty("qx.windowStyle", style & ~WS_VISIBLE);
    corvid::gui::ApplyFrameStyle(w);
}

void Shell::close()
{
    if (QWidget* w = peer()->widget) {
        corvid::gui::AssertGuiThread("Shell::close");
        w->close();
    }
}

Display* Display::getCurrent()
{
    static Display display;
    return &display;
}

tessel::share_ptr<Shell> Display::getActiveShell()
{
    tessel::share_ptr<Shell> shell;
    if (!qApp)
        return shell;
    corvid::gui::RunOnGuiThread([&] {
        if (QWidget* active = corvid::gui::ActiveWindow())
            shell = std::make_shared<Shell>(MakePeer(active));
    });
    return shell;
}

bool Display::isUserInterfaceThread() const
{
    return corvid::gui::IsGuiThread();
}

} // namespace rcp::widgets
