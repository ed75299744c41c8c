#pragma once

// The platform's side of a module dialog (rcp/dialogs/ModuleDialog.h).

#include "ResourceScript.h"
#include "rcp/dialogs/ModuleDialog.h"

#include <QDialog>
#include <QPointer>

#include <map>
#include <mutex>

class QTimer;

namespace rcp::dialogs {

class ModuleWindow;

struct ModuleDialogPeer {
    ModuleDialog* owner = nullptr;
    QPointer<ModuleWindow> window;  // user-interface thread
    QWidget* client = nullptr;      // the client area: controls and chrome live here
    const corvid::gui::DialogTemplate* dialog = nullptr;
    std::map<int, tessel::share_ptr<rcp::widgets::Control>> controls;
    std::map<int, QTimer*> timers;
    tessel::share_ptr<rcp::widgets::Shell> shell;
    bool running = false;
    bool ended = false;
    int result = -1;

    // Shared with other threads: the window posted to and the markers not yet delivered.
    mutable std::mutex mutex;
    ModuleWindow* postTarget = nullptr;
    std::map<unsigned, int> pending;

    void Command(int id);
    void End(int result);
};

// The Qt dialog of a running module dialog.
class ModuleWindow : public QDialog {
public:
    ModuleWindow(ModuleDialogPeer* peer, QWidget* owner);
    void done(int result) override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    ModuleDialogPeer* m_peer;
};

} // namespace rcp::dialogs
