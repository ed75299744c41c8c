#pragma once

#include "templates/IBuildTemplateData.h"
#include "vemo/model/BillProject.h"

// Replaces the item-division layer of one kind flag from its template file.
class CItemLayerBuildTemplateDataObject : public IBuildTemplateData {
public:
    // The project is not owned.
    CItemLayerBuildTemplateDataObject(VemoProjectLib::IBillProject* project, unsigned layerKind);

    std::wstring GetTemplateName() const override;
    std::wstring GetCategoryName() const override;
    // A file that does not open or does not hold this layer leaves the layer as the
    // standard template had it; true in every case but an exception.
    bool Build(std::wstring templatePath, std::wstring& error) override;

    unsigned GetLayerKind() const { return m_layerKind; }

private:
    VemoProjectLib::IBillProject* m_project;
    unsigned m_layerKind;
};
