#pragma once

#include "vemo/Export.h"

#include <string>

// Exclusive use of a file. reset succeeds only when nobody else (this process through
// another descriptor, an open project, another process) holds the file; a hold that ends
// within a quarter of a second (another process only reading the file, such as a second
// import of the same bill) is waited for, so two imports of one bill do not refuse each
// other as "in use".
class VEMO_API CFileMonopolize {
public:
    CFileMonopolize();
    ~CFileMonopolize();
    CFileMonopolize(const CFileMonopolize&) = delete;
    CFileMonopolize& operator=(const CFileMonopolize&) = delete;

    // Gives back what was held, then takes the file (host path) exclusively. False
    // when the file is missing or in use.
    bool reset(const std::wstring& path);
    void release();
    bool isHeld() const;

private:
    int m_fd = -1;
};
