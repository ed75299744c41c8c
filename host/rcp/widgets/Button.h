#pragma once

#include "rcp/widgets/Control.h"

namespace rcp::widgets {

// A push button, radio button or check box (style PUSH, RADIO or CHECK). Radio
// buttons of one group (a run of template radios starting at one with WS_GROUP, or
// all radios the module puts on one composite) exclude each other.
class CORVID_API Button : public Control {
public:
    Button(Composite* parent, int style);
    ~Button() override;

    bool isRadio() const;
    bool isCheck() const;
    bool isPush() const;

    // Checked state of a radio button or check box; false for a push button.
    // Clearing a checked radio button leaves its group with no selected button.
    void setSelection(bool selected);
    bool getSelection() const;

    // Platform use: the handle of an existing window.
    explicit Button(std::unique_ptr<ControlPeer> peer);
};

} // namespace rcp::widgets
