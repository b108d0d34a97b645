/*
 * Translates between stored class IDs and type records, where -1 and null stand for each other in
 * both directions.
 */
#include "Modules/Animation/StoredClassID.h"
#include "Runtime/BaseClasses/TypeManager.h"

const TypeRecord* ResolveStoredClassID(int32_t classID)
{
    if (classID == -1)
        return nullptr;
    if (const TypeRecord* type = TypeManager::Get().FindTypeByClassID(classID))
        return type;
    return TypeManager::Get().GetPlaceholderType(classID);
}

int32_t StoredClassIDOf(const TypeRecord* type)
{
    return type == nullptr ? -1 : type->persistentTypeID;
}
