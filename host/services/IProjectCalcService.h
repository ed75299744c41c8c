#pragma once

#include "sof/framework/IService.h"
#include "tessel/share_ptr.h"

#include <string>

namespace bll::calc {

class CORVID_API IProjectCalculator : public virtual sof::framework::IObject {
public:
    virtual std::wstring GetProjectKey() const = 0;
};

class CORVID_API IProjectCalculatorEx : public virtual IProjectCalculator {
public:
    // Recalculates every quantity, price and cost table of the project.
    virtual bool Recalculate() = 0;
};

} // namespace bll::calc

class CORVID_API IProjectCalcService : public sof::framework::IService {
public:
    // The calculator of the project named by its key; flag 1 creates it when missing.
    // Null for an unknown project.
    virtual tessel::share_ptr<bll::calc::IProjectCalculator> GetProjectCalculator(const std::wstring& projectKey,
                                                                                  int flag) = 0;
};
