#pragma once

// Shared implementations of the interfaces every typed node offers. Platform-private.

#include "Names.h"
#include "NodeInterfaces.h"
#include "NodeXml.h"

#include "vemo/model/IBillNode.h"
#include "vemo/model/IXmdxComponent.h"

namespace vemo {

// A node that is a bill node through the interface I (derived from IBillNode).
template <class I>
class TBillNode : public CNode, public I {
public:
    using CNode::CNode;

    VemoProjectLib::IBillNode* AsBillNode() override { return this; }
    void* AsInterface(int number) override { return AnswerAs<I>(this, number); }

    std::wstring GetNodeType() const override { return FromStore(GetElementName()); }
    std::wstring GetCode() const override { return WAttr(names::Code()); }
    void SetCode(const std::wstring& code) override { SetWAttr(names::Code(), code); }
    std::wstring GetName() const override { return WAttr(names::Name()); }
    void SetName(const std::wstring& name) override { SetWAttr(names::Name(), name); }
    int GetChildCount() const override { return static_cast<int>(ChildCount()); }
    VemoProjectLib::IBillNode* GetChildNode(int index) const override
    {
        CNode* child = index < 0 ? nullptr : Child(static_cast<std::size_t>(index));
        return child ? child->AsBillNode() : nullptr;
    }
    VemoProjectLib::IBillNode* GetParentNode() const override { return Parent() ? Parent()->AsBillNode() : nullptr; }
    bool GetBidImportFlag() const override { return BoolAttr(names::BidImport()); }
    void SetBidImportFlag(bool on) override { SetBoolAttr(names::BidImport(), on); }
    bool GetTenderImportFlag() const override { return BoolAttr(names::TenderImport()); }
    void SetTenderImportFlag(bool on) override { SetBoolAttr(names::TenderImport(), on); }
};

// IXmdxComponent over the node itself.
bool ReadComponent(CNode& node, const tessel::access::CXmlElement& element);
bool WriteComponent(const CNode& node, tessel::access::CXmlElement& element);

// The children of one element name, in order.
std::vector<CNode*> ChildrenNamed(const CNode& node, Name name);
CNode* ChildNamedAt(const CNode& node, Name name, int index);
int CountNamed(const CNode& node, Name name);
// Inserts a new child of that name before the index-th existing one of the same name
// (after the last when index is at or past their count; negative counts as 0).
CNode* InsertNamed(CNode& node, Name name, int index);
// Index among all children of the index-th child of that name; -1 when missing.
int IndexOfNamed(const CNode& node, Name name, int index);

} // namespace vemo

// The interfaces a node class answers As<I> for (NodeInterfaces.h), and the same with
// those of its base class.
#define VEMO_ANSWERS(...)                                                                \
    void* AsInterface(int number) override { return ::vemo::AnswerAs<__VA_ARGS__>(this, number); }
#define VEMO_ANSWERS_MORE(Base, ...)                                                     \
    void* AsInterface(int number) override                                             \
    {                                                                                  \
        void* answer = ::vemo::AnswerAs<__VA_ARGS__>(this, number);                    \
        return answer ? answer : Base::AsInterface(number);                            \
    }

#define VEMO_COMPONENT_METHODS                                                           \
    bool ReadFromElement(const tessel::access::CXmlElement& element) override          \
    {                                                                                  \
        return ::vemo::ReadComponent(*this, element);                                  \
    }                                                                                  \
    bool WriteToElement(tessel::access::CXmlElement& element) const override           \
    {                                                                                  \
        return ::vemo::WriteComponent(*this, element);                                 \
    }                                                                                  \
    void Clear() override { ClearContent(); }

namespace vemo {
// A kind flag attribute, written in decimal, read in decimal or "0x" hexadecimal; 0 when unreadable.
unsigned KindAttr(const CNode& node);
void SetKindAttr(CNode& node, unsigned kind);
} // namespace vemo
