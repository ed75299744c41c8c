#pragma once

// The model's reader as it was before the one-pass reader (platform/vemo/model/
// NodeReader.h), kept only to check the reader against it: the foundation library's
// checked loader (pugixml) builds its tree, which is then converted into nodes. The
// differential tests and the fuzz target give both the same bytes and compare what they
// make of them. Not part of the product.

#include "Node.h"

#include <string>
#include <string_view>

namespace vemo::reference {

struct Reading {
    CNode* root = nullptr;   // null when refused
    std::wstring reason;     // the checked loader's, when refused
    bool overBudget = false; // refused for the memory budget
};

// The old reader: the checked loader's verdict and reason, its tree as nodes of the store.
Reading ReadOld(std::string_view bytes, CNodeStore& store);
// The model's reader, with the reason its callers give: the checked loader's.
Reading ReadNew(std::string_view bytes, CNodeStore& store);
// The whole document text of a tree as the model saves it ("" for null).
std::string DocumentText(const CNode* root);

} // namespace vemo::reference
