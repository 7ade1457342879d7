#include "objects/ObjectUseServices.h"

#include "objects/ObjectManager.h"
#include "objects/TreasureManager.h"
#include "world/ObjectInstance.h"

namespace {

CObjectUseServices g_defaultServices;
CObjectUseServices* g_services = nullptr;

} // namespace

CObjectInstance* CObjectUseServices::TransformObject(CObjectInstance* instance, int32_t objectType, int32_t, int32_t,
                                                     int32_t)
{
    if (!instance || !g_ObjectManager || objectType < 0 || objectType >= g_ObjectManager->ParentCount())
        return instance;
    instance->parent = objectType;
    instance->semantics = g_ObjectManager->Parent(objectType).defaults;
    return instance;
}

void CObjectUseServices::GenerateTreasure(int32_t table, int32_t level, int32_t list, int32_t index, bool magical,
                                          int32_t owner)
{
    g_TreasureManager.Generate(table, level, list, index, magical, owner, false);
}

CObjectUseServices& ObjectUseServices()
{
    return g_services ? *g_services : g_defaultServices;
}

CObjectUseServices* SetObjectUseServices(CObjectUseServices* services)
{
    CObjectUseServices* previous = g_services;
    g_services = services;
    return previous;
}
