#include "plugin/ObjectCreator.h"

namespace sof::framework {

namespace {

std::unique_ptr<ObjectFactoryMap>& MapHolder()
{
    static std::unique_ptr<ObjectFactoryMap> holder;
    return holder;
}

} // namespace

Logger* ObjectCreationLogger()
{
    static Logger* const logger = LoggerFactory::getLogger(L"ObjectCreation");
    return logger;
}

ObjectFactoryMap& GetInstanceMap()
{
    Logger* logger = ObjectCreationLogger();
    logger->log(3, L"[ObjectCreator#getInstanceMap] Called.");
    std::unique_ptr<ObjectFactoryMap>& holder = MapHolder();
    if (!holder) {
        logger->log(3, L"[ObjectCreator#getInstanceMap] Instance ObjectFactoryMap is NULL, create it.");
        holder = std::make_unique<ObjectFactoryMap>();
    }
    logger->log(3, L"[ObjectCreator#getInstanceMap] Return instance ObjectFactoryMap.");
    return *holder;
}

void AddFactory(const std::wstring& key, BaseFactory* factory)
{
    Logger* logger = ObjectCreationLogger();
    logger->log(3, L"[ObjectCreator#addFactory] Called, key: '%1'", key);
    GetInstanceMap()[key] = factory;
    logger->log(3, L"[ObjectCreator#addFactory] Factory for key '%1' added.", key);
}

} // namespace sof::framework
