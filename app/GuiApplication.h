#pragma once

// The QApplication of a command that makes its own (create --progress, new): made
// after the plug-ins have started, drawn offscreen where no window system is there.

#include <memory>

class QApplication;

namespace qxhost {

// True when the windows would be drawn where nobody sees them: no window system to
// show them on (corvid::HostPlatformFromEnvironment), or QT_QPA_PLATFORM asks for
// offscreen or minimal.
bool DrawsUnseen();

// Sets QT_QPA_PLATFORM for the application about to be made: offscreen when asked,
// else the host's choice (left unset when Qt may choose).
void ChoosePlatform(bool offscreen);

// Gives Qt a private runtime folder when the session has none.
void EnsureRuntimeFolder();

// The application with the host's pinned look, on the platform plug-in the host
// chooses (corvid::HostPlatformFromEnvironment); null when one exists already.
// offscreen: draw offscreen even with a window system (nobody is to see the windows).
std::unique_ptr<QApplication> MakeApplication(bool offscreen);

} // namespace qxhost
