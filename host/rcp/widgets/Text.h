#pragma once

#include "rcp/widgets/Control.h"

namespace rcp::widgets {

// An edit field. Styles SINGLE or MULTI, READ_ONLY, BORDER, WRAP, V_SCROLL, H_SCROLL,
// PASSWORD, LEFT, CENTER, RIGHT. Multi-line text uses "\r\n" or "\n" between lines;
// getText answers "\r\n" between lines.
class CORVID_API Text : public Control {
public:
    Text(Composite* parent, int style);
    ~Text() override;

    std::wstring getText() const override;
    void setText(const std::wstring& text) override;

    void setEditable(bool editable);
    bool getEditable() const;
    bool isMultiLine() const;
    bool isPassword() const;

    // Platform use: the handle of an existing window.
    explicit Text(std::unique_ptr<ControlPeer> peer);
};

} // namespace rcp::widgets
