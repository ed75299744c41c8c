#pragma once

#include "rcp/widgets/Control.h"

namespace rcp::widgets {

// A progress bar (template class "msctls_progress32").
class CORVID_API ProgressBar : public Control {
public:
    ProgressBar(Composite* parent, int style);
    ~ProgressBar() override;

    // Range low..high; the position is kept inside it.
    void setRange(int low, int high);
    int getMinimum() const;
    int getMaximum() const;
    void setSelection(int position);
    int getSelection() const;

    // Platform use: the handle of an existing window.
    explicit ProgressBar(std::unique_ptr<ControlPeer> peer);
};

} // namespace rcp::widgets
