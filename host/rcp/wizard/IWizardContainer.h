#pragma once

#include "rcp/widgets/Shell.h"
#include "sof/framework/Export.h"
#include "tessel/share_ptr.h"

namespace rcp::Interface {

class IWizardPage;

// The dialog that shows a wizard: title banner, page area, Back, Next, Finish and
// Cancel buttons.
class CORVID_API IWizardContainer {
public:
    virtual ~IWizardContainer() = default;
    virtual IWizardPage* getCurrentPage() const = 0;
    // Shows a page of the wizard without running the page hooks.
    virtual void showPage(IWizardPage* page) = 0;
    // Re-reads the wizard's and the current page's answers for the buttons.
    virtual void updateButtons() = 0;
    // Re-reads the current page's title, message and image.
    virtual void updateTitleBar() = 0;
    virtual void updateMessage() = 0;
    virtual void updateWindowTitle() = 0;
    virtual tessel::share_ptr<rcp::widgets::Shell> getShell() const = 0;
};

} // namespace rcp::Interface
