#pragma once

#include "vemo/Export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VemoProjectLib {

// A node of one of the project's trees: item-division layers and their nodes, bill
// items with their content records, sub-entries and resource entries, cost and fee
// table rows. Nodes belong to their project: never delete one. A node stays valid
// (possibly detached from its tree) until the project is released.
class VEMO_API IBillNode {
public:
    // Element name of the node in the project file ("LayerNode", "BillItem", "Row", ...).
    virtual std::wstring GetNodeType() const = 0;
    virtual std::wstring GetCode() const = 0;
    virtual void SetCode(const std::wstring& code) = 0;
    virtual std::wstring GetName() const = 0;
    virtual void SetName(const std::wstring& name) = 0;

    // Every element child counts; GetChildNode answers null for a child that is not a
    // bill node (a resource collection, an unknown element) and for an index out of range.
    virtual int GetChildCount() const = 0;
    virtual IBillNode* GetChildNode(int index) const = 0;
    // Null for a node at the top of its tree.
    virtual IBillNode* GetParentNode() const = 0;

    // Set on everything that an imported bill of quantities carries into a bid
    // quotation (bid import) or a tender control price (tender import).
    virtual bool GetBidImportFlag() const = 0;
    virtual void SetBidImportFlag(bool on) = 0;
    virtual bool GetTenderImportFlag() const = 0;
    virtual void SetTenderImportFlag(bool on) = 0;

protected:
    virtual ~IBillNode() = default;
};

// A node that carries a colour mark (RGB as 0xRRGGBB; 0xFFFFFF is "no mark", the default).
class VEMO_API IBillColorSign {
public:
    virtual std::uint32_t GetColorSign() const = 0;
    virtual void SetColorSign(std::uint32_t rgb) = 0;

protected:
    virtual ~IBillColorSign() = default;
};

// A tree that lists all of its nodes.
class VEMO_API IEnumerable {
public:
    // Appends every bill node below this one, depth first, parents before children.
    virtual void Enumerate(std::vector<IBillNode*>& nodes) const = 0;

protected:
    virtual ~IEnumerable() = default;
};

} // namespace VemoProjectLib
