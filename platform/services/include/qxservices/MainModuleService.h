#pragma once

// "QD_主程序模块服务": the main program's adjustment of the choice lists a wizard offers
// (docs/host-services.md). Platform code only.

#include "services/IMainModuleService.h"

#include <string>
#include <vector>

namespace qxservices {

class CORVID_API MainModuleService final : public Bill_Rcp::Service_Rcp::IMainModuleService {
public:
    // The editions of the bill-of-quantities standard a new project of this host can be
    // priced by; the key information pages write "2014版" whatever they show.
    static const std::vector<std::wstring>& SupportedEditions();

    // In place, for every profession alike: each entry loses its surrounding blanks
    // (also U+3000); empty entries and repeats go (the first stays, the order stays);
    // then, when one or more of the entries is a supported edition, only those stay. A
    // list with no supported edition keeps its entries, so nothing the template offers
    // disappears without a replacement.
    void AdjustChoiceList(std::vector<std::wstring>& choices, const std::wstring& profession) override;
};

} // namespace qxservices
