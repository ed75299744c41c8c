#pragma once

#include "sof/framework/IService.h"

#include <string>

// The host's own store of remembered values ("service_userconfigservice").
class CORVID_API IUserConfigService : public sof::framework::IService {
public:
    // Remembers a text value under a text key.
    virtual void SetValue(const std::wstring& key, const std::wstring& value) = 0;
    // "" when the key was never remembered.
    virtual std::wstring GetValue(const std::wstring& key) const = 0;
};
