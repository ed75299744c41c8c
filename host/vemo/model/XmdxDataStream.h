#pragma once

#include "vemo/model/IXmdxComponent.h"

#include <string>

namespace VemoProjectLib {

// Moves a component's data: from a file or from another component into a component.
// Made by BILLAPI_NewXmdxDataStream, destroyed with Destroy.
class VEMO_API IXmdxDataStream {
public:
    // 0 a file stream, 1 a copy stream (both accept every operation).
    virtual int GetMode() const = 0;
    // Takes a snapshot of the component's data; false for null.
    virtual bool AttachData(const IXmdxComponent* component) = 0;
    // Reads a project data file (host path) as the stream's data; false, with
    // GetLastError, when it is missing or malformed.
    virtual bool OpenFile(const std::wstring& path) = 0;
    // Fills the component from the stream's data (ReadFromElement); false without data or for null.
    // The data go into the component: a stream is read once (again after AttachData or OpenFile).
    virtual bool ReadObject(IXmdxComponent* component) = 0;
    virtual std::wstring GetLastError() const = 0;
    virtual void Destroy() = 0;

protected:
    virtual ~IXmdxDataStream() = default;
};

} // namespace VemoProjectLib
