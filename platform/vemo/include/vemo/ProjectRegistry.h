#pragma once

// The open projects of this process by their key (GetProjectKey), for the host services
// that are handed a key. Platform code only.

#include "vemo/model/BillProject.h"

#include <cstdint>
#include <string>

namespace vemo {

struct OpenProject {
    VemoProjectLib::IBillProject* project = nullptr;
    // Counts the openings of the process: a project closed and opened again under the
    // same key answers another number, so a service can tell its cached state is stale.
    std::uint64_t opening = 0;
};

// The project that is open under that key; a null project for a key never opened, a
// closed or a released project. Thread-safe. The project itself is not: only the thread
// that works on it may use the answer.
VEMO_API OpenProject FindOpenProject(const std::wstring& key);

// Kept by the project object: called when it becomes open and when it is closed.
void RegisterOpenProject(VemoProjectLib::IBillProject* project);
void UnregisterOpenProject(const VemoProjectLib::IBillProject* project);

} // namespace vemo
