#pragma once

#include "sof/framework/IService.h"

namespace Bill_Rcp::Service_Rcp {

class CORVID_API ILoadNewWizardService : public sof::framework::IService {
public:
    // (Re)builds the user-template entries of the host's new-project dialog.
    virtual void LoadNewWizards() = 0;
};

} // namespace Bill_Rcp::Service_Rcp
