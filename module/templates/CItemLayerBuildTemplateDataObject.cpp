#include "templates/CItemLayerBuildTemplateDataObject.h"

#include "templates/TemplateFileReader.h"
#include "templates/TemplateKinds.h"
#include "tessel/FileToolkit.h"

CItemLayerBuildTemplateDataObject::CItemLayerBuildTemplateDataObject(VemoProjectLib::IBillProject* project,
                                                                     unsigned layerKind)
    : m_project(project), m_layerKind(layerKind)
{
}

std::wstring CItemLayerBuildTemplateDataObject::GetTemplateName() const
{
    return GetItemLayerTemplateName(m_layerKind);
}

std::wstring CItemLayerBuildTemplateDataObject::GetCategoryName() const
{
    return GetItemLayerKindName(m_layerKind);
}

bool CItemLayerBuildTemplateDataObject::Build(std::wstring templatePath, std::wstring& error)
{
    return GuardBuild(templatePath, error, [&] {
        if (!tessel::commkit::CFileToolkit::FileExist(templatePath))
            return true;
        VemoProjectLib::ITableContainer* tables = m_project ? m_project->GetTableContainer() : nullptr;
        VemoProjectLib::IItemLayerManager* layer = tables ? tables->GetItemLayer(m_layerKind) : nullptr;
        if (layer)
            ReadTemplateStream(*layer, templatePath, true);
        return true;
    });
}
