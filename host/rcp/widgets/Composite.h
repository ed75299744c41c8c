#pragma once

#include "rcp/widgets/Control.h"

namespace rcp::widgets {

// A control that holds other controls. Style NONE or BORDER.
class CORVID_API Composite : public Control {
public:
    Composite(Composite* parent, int style);
    ~Composite() override;

    // Platform use: the handle of an existing window.
    explicit Composite(std::unique_ptr<ControlPeer> peer);
};

} // namespace rcp::widgets
