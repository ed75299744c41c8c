#pragma once

// A builder that fills one table of a new project from a template file. The creation
// settings name each builder's template file under GetTemplateName; the run resolves
// that path and hands it to Build. Builders are made on the heap by
// CreateBuildTemplateDataList and destroyed through this base by the creation step.

#include "services/ITemplateConfigService.h"
#include "tessel/share_ptr.h"

#include <string>

class IBuildTemplateData {
public:
    virtual ~IBuildTemplateData() = default;
    // The settings key under which the creation holds this builder's template path.
    virtual std::wstring GetTemplateName() const = 0;
    // The text that replaces "项目类别" in that path; "" for builders of a single table.
    virtual std::wstring GetCategoryName() const = 0;
    // Loads the template file at the resolved full path into the project. True when
    // done or when there is nothing to do; false stops the whole run, and then error
    // names the template file and what failed. Never throws.
    virtual bool Build(std::wstring templatePath, std::wstring& error) = 0;

    // Null in the builders that match no rows (item layers, loan interest).
    const tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService>& GetTemplateConfigService() const
    {
        return m_templateConfigService;
    }

protected:
    IBuildTemplateData() = default;
    explicit IBuildTemplateData(tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> service)
        : m_templateConfigService(std::move(service))
    {
    }
    IBuildTemplateData(const IBuildTemplateData&) = delete;
    IBuildTemplateData& operator=(const IBuildTemplateData&) = delete;

    tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> m_templateConfigService;
};
