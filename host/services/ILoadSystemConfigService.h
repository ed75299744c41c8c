#pragma once

#include "sof/framework/IService.h"

#include <string>

namespace Bill_Rcp::Service_Rcp {

class CORVID_API ILoadSystemConfigService : public sof::framework::IService {
public:
    // The labour and machinery altitude adjustment coefficients of an altitude band
    // ("2000–2500m", ...). False, outputs untouched, for an unknown band.
    virtual bool GetAltitudeCoefficients(const std::wstring& altitude, std::wstring& labourCoefficient,
                                         std::wstring& machineryCoefficient) = 0;
};

} // namespace Bill_Rcp::Service_Rcp
