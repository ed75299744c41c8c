#pragma once

// The QApplication of a command that makes its own (create --progress, new): made
// after the plug-ins have started, drawn offscreen where no window system is there.

#include <memory>

class QApplication;

namespace qxhost {

// True when there is no window system to show windows on: no DISPLAY or
// WAYLAND_DISPLAY, and QT_QPA_PLATFORM unset.
bool NeedsOffscreen();

// Gives Qt a private runtime folder when the session has none.
void EnsureRuntimeFolder();

// The application with the host's pinned look; null when one exists already.
// offscreen: draw offscreen even with a window system (nobody is to see the windows).
std::unique_ptr<QApplication> MakeApplication(bool offscreen);

} // namespace qxhost
