#include "create/ImportFileCheck.h"

#include "tessel/FileToolkit.h"

using tessel::commkit::CFileToolkit;

ImportFile CheckImportFile(const std::wstring& boqFile, const std::wstring& target, std::wstring& error)
{
    if (const std::wstring kind = CFileToolkit::GetNotFileKindText(boqFile); !kind.empty()) {
        error = L"不能导入工程量清单文件：" + boqFile + L"（这是" + kind + L"，不是普通文件）";
        return ImportFile::Refused;
    }
    if (!CFileToolkit::FileExist(boqFile))
        return ImportFile::Missing;
    if (CFileToolkit::IsSameFile(boqFile, target)) {
        error = L"新建工程文件不能是要导入的工程量清单文件本身：" + target + L"，请选择其他名称或目录。";
        return ImportFile::Refused;
    }
    return ImportFile::Usable;
}
