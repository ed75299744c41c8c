#include "plugin/ObjectCreator.h"

// The module's only export. A null key or a key nobody registered answers null.
extern "C" __attribute__((visibility("default"))) sof::framework::IObject* createObject(const wchar_t* key)
{
    if (key == nullptr)
        return nullptr;
    sof::framework::ObjectCreator<sof::framework::IObject> creator;
    return creator.createObject(std::wstring(key));
}
