#pragma once

// A project of the model owned by the command that made it: released when it goes.

#include "vemo/model/BillApi.h"

#include <memory>

namespace qxhost {

using ProjectPtr = std::unique_ptr<VemoProjectLib::IBillProject, void (*)(VemoProjectLib::IBillProject*)>;

// A new, empty project object (nothing opened yet); null only when out of memory.
inline ProjectPtr NewProject()
{
    return ProjectPtr(VemoProjectLib::BILLAPI_NewBillProject(), [](VemoProjectLib::IBillProject* p) {
        if (p)
            p->Release();
    });
}

} // namespace qxhost
