#pragma once

#include "rcp/widgets/Composite.h"
#include "rcp/widgets/WindowStyle.h"

namespace rcp::widgets {

// A top-level window (a wizard dialog, a module dialog, the host's main window).
// Shells are made by the platform; the module gets them from Display and from its
// wizard. getText and setText are the window title.
class CORVID_API Shell : public Composite {
public:
    ~Shell() override;

    // Window style bits (WindowStyle.h). Clearing WS_THICKFRAME makes the window
    // fixed-size at its current size; setting it makes it resizable again. Other bits
    // are kept as given and do not change the window.
    unsigned getWindowStyle() const;
    void setWindowStyle(unsigned style);

    // Closes the window as its close box would.
    void close();

    // Platform use: the handle of an existing window.
    explicit Shell(std::unique_ptr<ControlPeer> peer);
};

} // namespace rcp::widgets
