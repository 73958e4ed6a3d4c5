// The empty resource manager of an application.
#include "engine/resources/resource_manager.hpp"

namespace Lyra {

ResourceManager::ResourceManager(LyraAppBase* app) : mApp(app) {}

ResourceManager::~ResourceManager() = default;

}  // namespace Lyra
