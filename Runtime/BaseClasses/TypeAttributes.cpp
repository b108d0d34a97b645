#include "Runtime/BaseClasses/TypeAttributes.h"

namespace
{
// The kinds' keys: the addresses of these markers.
const char kManagedObjectHostKey = 0;
const char kNoObjectReferencesKey = 0;

TypeAttributeKind s_ManagedObjectHostKind(&kManagedObjectHostKey);
TypeAttributeKind s_NoObjectReferencesKind(&kNoObjectReferencesKey);
} // namespace

const TypeAttribute kManagedObjectHostAttributes[1] = {{&kManagedObjectHostKey, &kManagedObjectHostKey}};
const TypeAttribute kNoObjectReferencesAttributes[1] = {{&kNoObjectReferencesKey, &kNoObjectReferencesKey}};

TypeAttributeKind& GetManagedObjectHostAttributeKind()
{
    return s_ManagedObjectHostKind;
}
TypeAttributeKind& GetNoObjectReferencesAttributeKind()
{
    return s_NoObjectReferencesKind;
}

bool IsManagedObjectHostType(const TypeRecord* type)
{
    return s_ManagedObjectHostKind.IsSet(type);
}

const void* GetManagedObjectHost(const TypeRecord* type)
{
    return type != nullptr ? type->FindAttribute(&kManagedObjectHostKey) : nullptr;
}

bool HasNoObjectReferencesAttribute(const TypeRecord* type)
{
    return s_NoObjectReferencesKind.IsSet(type);
}
