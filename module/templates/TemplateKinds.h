#pragma once

// The item-division layer kinds and cost table kinds that template data fills, with
// their category texts and the settings keys of their template files. The flags are
// the model library's (LayerKind, CostKind) and are passed to it unchanged.

#include <span>
#include <string>

struct TemplateKind {
    unsigned flag;
    const wchar_t* category;
    const wchar_t* templateName;
};

std::span<const TemplateKind> ItemLayerTemplateKinds();
std::span<const TemplateKind> CostTemplateKinds();

// Category text of a kind flag; "" for a flag outside the table.
std::wstring GetItemLayerKindName(unsigned flag);
std::wstring GetCostKindName(unsigned flag);
// Settings key of the template file of a kind flag; "" for a flag outside the table.
std::wstring GetItemLayerTemplateName(unsigned flag);
std::wstring GetCostTemplateName(unsigned flag);
