#pragma once

#include "vemo/Export.h"
#include "tessel/Xml.h"

namespace VemoProjectLib {

// A part of a project that reads itself from and writes itself to an XML element:
// tables, layers, the common part, calculation settings, data entries. The element's
// own name is not checked on reading; attributes that give a component its place in
// the project (the kind flag of a layer or table) are kept.
class VEMO_API IXmdxComponent {
public:
    // Replaces the component's content by the element's attributes and children.
    // False (content unchanged) on the null element.
    virtual bool ReadFromElement(const tessel::access::CXmlElement& element) = 0;
    // Writes the content as attributes and children of the given (normally empty) element.
    virtual bool WriteToElement(tessel::access::CXmlElement& element) const = 0;
    // Empties the component (children and attributes, except the ones that place it).
    virtual void Clear() = 0;

protected:
    virtual ~IXmdxComponent() = default;
};

} // namespace VemoProjectLib
