#pragma once

// The module's registry of creatable classes. Every creatable class registers a
// factory under its class key while the module's statics are initialised (see
// QX_REGISTER_CLASS), so the registry is complete before the host can call
// createObject. Every step logs to the host logger "ObjectCreation".
//
// The registry is written during static initialisation only and read afterwards from
// the host's user-interface thread; it takes no lock.

#include "sof/framework/IObject.h"
#include "sof/framework/Logger.h"
#include "sof/framework/SOFException.h"

#include <map>
#include <memory>
#include <new>
#include <string>

namespace sof::framework {

class BaseFactory {
public:
    virtual ~BaseFactory() = default;
    // A new instance owned by the caller, or null.
    virtual IObject* create() = 0;
};

template <class Base, class T>
class Factory : public BaseFactory {
public:
    IObject* create() override
    {
        T* object = new (std::nothrow) T();
        return static_cast<Base*>(object);
    }
};

// Class key -> factory, ordered by plain code-unit comparison. The map does not own
// the factories: they live as long as the module.
class ObjectFactoryMap : public IObject, public std::map<std::wstring, BaseFactory*> {};

// Logger of the registry, obtained once.
Logger* ObjectCreationLogger();

// The module's one map, created at the first access and released at unload.
ObjectFactoryMap& GetInstanceMap();

// Adds (or replaces: the later registration wins) the factory of a key.
void AddFactory(const std::wstring& key, BaseFactory* factory);

// The policy for classes of other libraries: this module loads none.
struct NullCreator {
    static IObject* createFromLibrary(const std::wstring&, const std::wstring&, const std::wstring&) { return nullptr; }
};

template <class Base, class LibraryPolicy = NullCreator>
class ObjectCreator {
public:
    ObjectCreator() { ObjectCreationLogger()->log(3, L"[ObjectCreator#ctor] Called"); }
    virtual ~ObjectCreator() = default;

    Base* createObject(const std::wstring& key)
    {
        Logger* logger = ObjectCreationLogger();
        if (m_localSearch) {
            logger->log(3, L"[ObjectCreator#createObject] Do local search, path='%1', key='%2'", m_path, key);
            if (m_path.empty() && m_libraryName.empty()) {
                logger->log(3, L"[ObjectCreator#createObject] Do ONLY local search.");
                return createLocalObject(key);
            }
            try {
                if (Base* object = createLocalObject(key))
                    return object;
            } catch (const SOFException&) {
                logger->log(3, L"[ObjectCreator#createObject] Local search failed, load from DLL.");
            }
        } else {
            logger->log(3, L"[ObjectCreator#createObject] Do NOT local search, but load directly from DLL.");
        }
        logger->log(1, L"[ObjectCreator#createObjectFromDll] Called, DLL name: %1, class CORVID_API name: %2",
                    m_libraryName, key);
        return dynamic_cast<Base*>(LibraryPolicy::createFromLibrary(m_path, m_libraryName, key));
    }

private:
    Base* createLocalObject(const std::wstring& key)
    {
        ObjectCreationLogger()->log(1, L"[ObjectCreator#createLocalObject] Called, key: %1", key);
        ObjectFactoryMap& map = GetInstanceMap();
        auto it = map.find(key);
        if (it == map.end())
            return nullptr;
        if (it->second == nullptr) {
            ObjectCreationLogger()->log(1, L"[ObjectCreator#createLocalObject] No intantiator for class CORVID_API available.");
            return nullptr;
        }
        return dynamic_cast<Base*>(it->second->create());
    }

    bool m_localSearch = true;
    std::wstring m_path;
    std::wstring m_libraryName;
};

// Registers the factory of T under a key during static initialisation. The
// registration is a static object, so its factory lives as long as the module.
template <class T>
class ClassRegistration {
public:
    explicit ClassRegistration(const wchar_t* key) { AddFactory(key, &m_factory); }

private:
    Factory<IObject, T> m_factory;
};

} // namespace sof::framework

#define QX_REGISTER_CONCAT2(a, b) a##b
#define QX_REGISTER_CONCAT(a, b) QX_REGISTER_CONCAT2(a, b)
#define QX_REGISTER_CLASS(key, T) \
    static ::sof::framework::ClassRegistration<T> QX_REGISTER_CONCAT(qxClassRegistration_, __LINE__)(key)
