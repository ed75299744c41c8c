#pragma once

#include "vemo/model/ItemLayer.h"
#include "vemo/model/ProjectInfo.h"

#include <string>

namespace VemoProjectLib {

// A project parameter (工程参数): code, name, value text, unit.
class VEMO_API IParameter {
public:
    virtual std::wstring GetCode() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual std::wstring GetValue() const = 0;
    virtual void SetValue(const std::wstring& value) = 0;
    virtual std::wstring GetUnit() const = 0;
    virtual void SetUnit(const std::wstring& unit) = 0;

protected:
    virtual ~IParameter() = default;
};

class VEMO_API IParameterTable : public IXmdxComponent {
public:
    virtual int GetCount() const = 0;
    virtual IParameter* GetAt(int index) const = 0;
    // Exact code; null when missing.
    virtual IParameter* Find(const std::wstring& code) const = 0;
    // The parameter of that code, created when missing; null for an empty code.
    virtual IParameter* Add(const std::wstring& code) = 0;
};

// The default resources of the project parameters (工程参数默认资源).
class VEMO_API IParameterResources : public IXmdxComponent {
public:
    virtual int GetCount() const = 0;
    virtual IResourceNode* GetAt(int index) const = 0;
    virtual IResourceNode* Add() = 0;
};

// The common part of a project: its information set and parameter table.
class VEMO_API IBillCommonPart : public IXmdxComponent {
public:
    // Never null.
    virtual IBillProjectInfo* GetProjectInfo() = 0;
    virtual IParameterTable* GetParameterTable() = 0;
    // The information value "插件名称".
    virtual std::wstring GetPluginName() const = 0;
    // kind 1: the value of the parameter of that code; kind 2: the information value of
    // that key; "" otherwise and when missing.
    virtual std::wstring GetTypedValue(const std::wstring& key, int kind) const = 0;
};

} // namespace VemoProjectLib
