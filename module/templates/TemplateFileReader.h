#pragma once

// How the builders read their template files. A template file holds one component: its
// document element is the component's element as a project file writes it
// (docs/template-data.md). Reasons for not loading go to the host log.

#include "vemo/model/IXmdxComponent.h"

#include <string>
#include <utility>

// Fills the component from the file through a data stream (mode 0). With clearFirst
// the component is emptied before it is read, and what it held is put back when the
// stream then refuses the file for it. False, with the reason logged, when the file
// does not open or is refused; the component then is as it was.
bool ReadTemplateStream(VemoProjectLib::IXmdxComponent& component, const std::wstring& path, bool clearFirst);

// Loads the file as a project document whose document element must be `element`, and
// hands that element to the component. False, with error naming the file and what
// failed, when it does not load or holds another component.
bool ReadTemplateDocument(VemoProjectLib::IXmdxComponent& component, const std::wstring& path,
                          const std::wstring& element, std::wstring& error);

// The error text of a builder that failed on a template file.
std::wstring TemplateFailure(const std::wstring& path, const std::wstring& what);

// Runs a builder's body, turning any exception into false with an error text.
template <class Body>
bool GuardBuild(const std::wstring& path, std::wstring& error, Body&& body) noexcept;

bool GuardBuildCatch(const std::wstring& path, std::wstring& error, std::exception_ptr thrown) noexcept;

template <class Body>
bool GuardBuild(const std::wstring& path, std::wstring& error, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return GuardBuildCatch(path, error, std::current_exception());
    }
}
