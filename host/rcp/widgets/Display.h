#pragma once

#include "rcp/widgets/Shell.h"
#include "sof/framework/Export.h"
#include "tessel/share_ptr.h"

namespace rcp::widgets {

// The host's one display.
class CORVID_API Display {
public:
    // The display; the same object on every thread.
    static Display* getCurrent();
    static Display* getDefault() { return getCurrent(); }

    // The active window: the topmost modal window, else the window that has the
    // focus; null when there is none. May be called from any thread.
    tessel::share_ptr<Shell> getActiveShell();

    // True on the user-interface thread.
    bool isUserInterfaceThread() const;

private:
    Display() = default;
};

} // namespace rcp::widgets
