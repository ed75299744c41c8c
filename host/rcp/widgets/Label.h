#pragma once

#include "rcp/widgets/Control.h"
#include "rcp/widgets/Image.h"

namespace rcp::widgets {

// Static text or a picture. Styles WRAP, LEFT, CENTER, RIGHT, BORDER.
class CORVID_API Label : public Control {
public:
    Label(Composite* parent, int style);
    ~Label() override;

    // Shows the picture in place of the text, centred at its own size (scaled down,
    // keeping its proportions, when larger than the label); null or a null image shows
    // the text again.
    void setImage(const tessel::share_ptr<Image>& image);
    tessel::share_ptr<Image> getImage() const;

    // Platform use: the handle of an existing window.
    explicit Label(std::unique_ptr<ControlPeer> peer);

private:
    tessel::share_ptr<Image> m_image;
};

} // namespace rcp::widgets
