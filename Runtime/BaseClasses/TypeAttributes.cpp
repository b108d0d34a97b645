/*
 * Holds the attribute kinds and answers questions about a class in two ways. The yes-or-no queries
 * test a kind's bit at the class's runtime index, so they depend on indices having been assigned;
 * the queries for a value search the attribute pairs in the type record and work without an index.
 * The host interface is a separate pointer, installed at run time and handed out for classes that
 * carry the host attribute.
 */
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/BaseClasses/IManagedObjectHost.h"

namespace
{
// The kinds' keys: the addresses of these markers.
const char kManagedObjectHostKey = 0;
// The markers all hold zero; what tells the kinds apart is that distinct objects have distinct
// addresses.
const char kNoObjectReferencesKey = 0;
const char kFormerClassIDsKey = 0;
const char kFormerClassIDKey = 0;

TypeAttributeKind s_ManagedObjectHostKind(&kManagedObjectHostKey);
TypeAttributeKind s_NoObjectReferencesKind(&kNoObjectReferencesKey);
TypeAttributeKind s_FormerClassIDsKind(&kFormerClassIDsKey);
TypeAttributeKind s_FormerClassIDKind(&kFormerClassIDKey);

// Null until SetManagedObjectHostInterface is called; the object is not owned here.
const IManagedObjectHost* s_ManagedObjectHost = nullptr;
} // namespace

const void* const kFormerClassIDsAttributeKey = &kFormerClassIDsKey;
const void* const kFormerClassIDAttributeKey = &kFormerClassIDKey;

// The key doubles as the value, which gives the search a non-null result for marked classes.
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

TypeAttributeKind& GetFormerClassIDsAttributeKind()
{
    return s_FormerClassIDsKind;
}
TypeAttributeKind& GetFormerClassIDAttributeKind()
{
    return s_FormerClassIDKind;
}

bool IsManagedObjectHostType(const TypeRecord* type)
{
    return s_ManagedObjectHostKind.IsSet(type);
}

const void* GetManagedObjectHost(const TypeRecord* type)
{
    return type != nullptr ? type->FindAttribute(&kManagedObjectHostKey) : nullptr;
}

const IManagedObjectHost* GetManagedObjectHostInterface(const TypeRecord* type)
{
    // Null has two causes: the class is not marked, or no interface has been installed yet.
    return GetManagedObjectHost(type) != nullptr ? s_ManagedObjectHost : nullptr;
}

void SetManagedObjectHostInterface(const IManagedObjectHost* host)
{
    s_ManagedObjectHost = host;
}

bool HasNoObjectReferencesAttribute(const TypeRecord* type)
{
    return s_NoObjectReferencesKind.IsSet(type);
}

const FormerClassIDList* GetFormerClassIDs(const TypeRecord* type)
{
    // The cast relies on every pair with this key pointing to a FormerClassIDList; the pair itself
    // carries no type.
    return type != nullptr ? static_cast<const FormerClassIDList*>(type->FindAttribute(&kFormerClassIDsKey)) : nullptr;
}

const int32_t* GetFormerClassID(const TypeRecord* type)
{
    return type != nullptr ? static_cast<const int32_t*>(type->FindAttribute(&kFormerClassIDKey)) : nullptr;
}
