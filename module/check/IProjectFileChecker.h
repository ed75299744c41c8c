#pragma once

#include <string>

// Decides whether a project file may be imported; on refusal the error text holds the
// one message to show.
class IProjectFileChecker {
public:
    virtual ~IProjectFileChecker() = default;
    virtual bool CheckProjectFile(std::wstring path, std::wstring& error) = 0;
};
