#pragma once

#include "rcp/widgets/Geometry.h"
#include "rcp/widgets/SelectionListener.h"
#include "sof/framework/IObject.h"
#include "tessel/share_ptr.h"

#include <memory>
#include <string>
#include <vector>

namespace rcp::widgets {

// The platform's side of a control; the module only passes it around.
struct ControlPeer;
class Composite;

// A handle to one window of the host's user interface. The window belongs to its
// parent; the handle may outlive it: once the window is gone the handle is disposed
// and every operation does nothing and answers the default (empty text, false, 0).
// Handles are used on the user-interface thread only.
class CORVID_API Control : public virtual sof::framework::IObject {
public:
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    bool isDisposed() const;
    // The control id of a template control; -1 for unnamed ones and for controls the
    // module creates itself.
    int getId() const;

    // The window text: a label's or button's caption, an edit's content, a combo's
    // shown value, a group box's title.
    virtual std::wstring getText() const;
    virtual void setText(const std::wstring& text);

    // The control's own visibility flag; isVisible also needs every parent shown.
    void setVisible(bool visible);
    bool getVisible() const;
    bool isVisible() const;
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

    void setEnabled(bool enabled);
    bool getEnabled() const;

    void setBounds(const Rect& bounds);
    void setBounds(int x, int y, int width, int height) { setBounds(Rect{x, y, width, height}); }
    Rect getBounds() const;

    void setBackground(Color color);
    // The background set by setBackground or by a theme class; 0xFFFFFFFF when none.
    Color getBackground() const;

    void setToolTipText(const std::wstring& text);
    std::wstring getToolTipText() const;

    // Gives the keyboard focus to the control; false when it cannot take it.
    bool setFocus();

    // Width in pixels of a one-line text drawn in the control's font.
    int getTextWidth(const std::wstring& text) const;

    // "rcp.BackgroundWhiteComposite" paints the control and its children white.
    void setThemeClass(const std::wstring& themeClass);
    std::wstring getThemeClass() const;

    // Listeners of buttons and combos; other controls never report. A listener is
    // shared: the control keeps it alive until the control handle goes.
    void addSelectionListener(const tessel::share_ptr<SelectionListener>& listener);
    void removeSelectionListener(const tessel::share_ptr<SelectionListener>& listener);

    ControlPeer* peer() const { return m_peer.get(); }

    // Platform use: the handle of an existing window.
    explicit Control(std::unique_ptr<ControlPeer> peer);

private:
    std::unique_ptr<ControlPeer> m_peer;
};

} // namespace rcp::widgets
