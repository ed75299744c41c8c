#pragma once

#include "vemo/model/CommonPart.h"
#include "vemo/model/FeeTables.h"
#include "vemo/model/TableContainer.h"

#include <string>
#include <vector>

namespace VemoProjectLib {

// Where the user's editing stands; kept in the file. 0 is a fresh, untouched state.
class VEMO_API IEditState {
public:
    virtual int GetState() const = 0;
    virtual void ResetEditState(int state) = 0;

protected:
    virtual ~IEditState() = default;
};

// A report the user designed. Kind 2 is a general report valid for every project
// kind; kind 1 belongs to the bill of quantities only.
class VEMO_API IFreeReport : public IXmdxComponent {
public:
    virtual std::wstring GetName() const = 0;
    virtual int GetKind() const = 0;
    virtual void SetKind(int kind) = 0;
};

class VEMO_API IFreeReportList {
public:
    virtual int GetCount() const = 0;
    virtual IFreeReport* GetAt(int index) const = 0;
    virtual IFreeReport* Add(const std::wstring& name, int kind) = 0;
    virtual bool RemoveAt(int index) = 0;

protected:
    virtual ~IFreeReportList() = default;
};

// A named piece of data the project carries (component libraries, configuration
// snapshots): any XML content.
class VEMO_API IDataEntry : public IXmdxComponent {
public:
    virtual std::wstring GetName() const = 0;
};

class VEMO_API IDataEntries {
public:
    virtual int GetCount() const = 0;
    virtual IDataEntry* GetAt(int index) const = 0;
    // Exact name; null when missing.
    virtual IDataEntry* Find(const std::wstring& name) const = 0;
    // The entry of that name, created empty when missing; null for an empty name.
    virtual IDataEntry* Add(const std::wstring& name) = 0;
    // False when there is no entry of that name.
    virtual bool Remove(const std::wstring& name) = 0;

protected:
    virtual ~IDataEntries() = default;
};

// The common project interface shared by every project kind.
class VEMO_API IBillCommonProject {
public:
    // Reads the file and holds it while the project is open: mode 1 opens it for
    // editing (an exclusive lock), mode 0 for reading (a shared lock; Save refuses).
    // A non-empty password must match the project password (or, in mode 0, the
    // read-only password); an empty one opens without asking (the caller asks).
    // False, with GetLastError saying why, when the file is missing, in use, not a
    // project, damaged or refused; the project is then empty and closed.
    virtual bool LoadProject(const std::wstring& path, const std::wstring& password, int mode) = 0;
    // Writes the project to path, or with an empty path to the file it was opened
    // from, replacing it atomically; the project then belongs to the written file.
    // Item 98 is stamped with the running software's version.
    virtual bool SaveAs(const std::wstring& path) = 0;
    // Releases the file; the content stays readable until the next opening.
    virtual void Close() = 0;
    // The same as LoadProject.
    virtual bool Open(const std::wstring& path, const std::wstring& password, int mode) = 0;
    virtual bool Save() = 0;
    virtual IEditState* GetEditState() = 0;
    // Number of this project object in the running host, from 1.
    virtual int GetProjectNumber() const = 0;
    virtual IFreeReportList* GetFreeReports() = 0;
    virtual IBillCommonPart* GetCommonPart() = 0;
    // Text naming this project object to host services; unique in the process.
    virtual std::wstring GetProjectKey() const = 0;
    virtual IFeeSetLibrary* GetFeeSetLibrary() = 0;

    // Why the last opening or saving failed; "" after a success.
    virtual std::wstring GetLastError() const = 0;
    // The host path of the open file; "" for a new or closed project.
    virtual std::wstring GetFilePath() const = 0;
    virtual bool IsOpen() const = 0;
    // Deletes the project object (closing it first).
    virtual void Release() = 0;

protected:
    virtual ~IBillCommonProject() = default;
};

// A bill-of-quantities project (工程量清单, 招标控制价, 投标报价 and the budget kinds).
class VEMO_API IBillProject : public IBillCommonProject {
public:
    virtual ITableContainer* GetTableContainer() = 0;
    virtual IFeeTableContainer* GetFeeTableContainer() = 0;
    virtual IParameterResources* GetParameterResources() = 0;
    // Closes the editing session: stamps "修改日期" with today's date.
    virtual void FinishEdit() = 0;
    virtual IDataEntries* GetDataEntries() = 0;
    // True for a project its author marked as not to be converted (root attribute
    // Restricted="1", e.g. a demonstration project).
    virtual bool IsRestricted() const = 0;
};

} // namespace VemoProjectLib
