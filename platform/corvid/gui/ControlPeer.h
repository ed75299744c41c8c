#pragma once

// The platform's side of a widget handle: the Qt widget (guarded: null once the
// widget is gone), the template id and the selection listeners. Template controls
// also carry the dynamic properties "qx.id", "qx.class" and "qx.style" on the widget,
// which the UI driver and the tests read.

#include "rcp/widgets/Control.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace rcp::widgets {

inline constexpr Color kNoBackground = 0xFFFFFFFFu;

struct ControlPeer {
    QPointer<QWidget> widget;
    int id = -1;
    std::vector<tessel::share_ptr<SelectionListener>> listeners;
    std::vector<QMetaObject::Connection> connections;
    bool connected = false;
    Color background = kNoBackground;
    std::wstring theme;

    ControlPeer() = default;
    ControlPeer(const ControlPeer&) = delete;
    ControlPeer& operator=(const ControlPeer&) = delete;
    ~ControlPeer()
    {
        for (QMetaObject::Connection& connection : connections)
            QObject::disconnect(connection);
    }
};

// A peer for an existing widget; the id is read from its "qx.id" property.
std::unique_ptr<ControlPeer> MakePeer(QWidget* widget);
// The widget of a parent handle, null when it is null or disposed.
QWidget* ParentWidget(Composite* parent);

} // namespace rcp::widgets
