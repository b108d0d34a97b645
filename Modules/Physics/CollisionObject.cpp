/*
 * Builds the managed object for a collision message from one contact-pair record, seen from the
 * party being notified. CreateCollisionObject picks the sides by the record's secondParty flag,
 * obtains an object and a contact array, then fills the object's fields by name. Object and array
 * are either new for each call or kept between calls by two strong handles. Those handles are
 * shared by the whole file, so in reuse mode a call overwrites the contents of the object returned
 * before.
 */
#include "Modules/Physics/CollisionObject.h"
#include <algorithm>
#include <cstring>
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/PhysicsContactPair.h"
#include "Modules/Physics/Rigidbody.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Scripting/PhysicsScriptingClasses.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// A contact point as script code reads it.
struct ScriptContactPoint
{
    Vector3f point;
    Vector3f normal;
    int32_t thisColliderInstanceID;
    int32_t otherColliderInstanceID;
    float separation;
};
// Elements are copied byte for byte into the script array, so the layout has to match the script
// struct: two vectors of 12 bytes, two IDs and a float of 4 bytes each make 36.
static_assert(sizeof(ScriptContactPoint) == 36, "script contact points are 36 bytes");

ScriptingGCHandle s_ReusedContacts;
ScriptingGCHandle s_ReusedCollision;

int32_t InstanceIDOf(const Collider* collider)
{
    return collider != nullptr ? collider->GetInstanceID() : 0;
}

ScriptingObjectPtr WrapperOf(Object* object)
{
    return object != nullptr ? Scripting::GetOrCreateScriptingWrapper(object) : ScriptingObjectPtr(nullptr);
}

// The array must have room for all of the pair's contacts; elements past them keep their old
// contents.
void FillContacts(osk::Array* array, const PhysicsContactPair& pair, bool secondParty)
{
    for (size_t i = 0; i < pair.contacts.size(); ++i)
    {
        const PhysicsContactPoint& contact = pair.contacts[i];
        ScriptContactPoint element;
        element.point = contact.point;
        // The record is laid out for the first party. For the second, the normal is negated and
        // the collider IDs below are swapped: (0, 1, 0) becomes (0, -1, 0).
        element.normal = secondParty ? -contact.normal : contact.normal;
        element.thisColliderInstanceID = InstanceIDOf(secondParty ? contact.colliderB : contact.colliderA);
        element.otherColliderInstanceID = InstanceIDOf(secondParty ? contact.colliderA : contact.colliderB);
        element.separation = contact.separation;
        std::memcpy(Scripting::GetArrayElementPtr(array, static_cast<int32_t>(i), sizeof(element)), &element,
                    sizeof(element));
    }
}

// A field the script class lacks is skipped silently. T must match the script field in size and
// layout, because its raw bytes are copied to the field's offset.
template <class T>
void WriteValue(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const T& value)
{
    ScriptingFieldPtr field = Scripting::GetFieldByName(klass, name);
    if (field != nullptr)
        std::memcpy(reinterpret_cast<char*>(object.Get()) + Scripting::GetFieldOffset(field), &value, sizeof(T));
}

void WriteReference(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, void* value)
{
    ScriptingFieldPtr field = Scripting::GetFieldByName(klass, name);
    if (field == nullptr)
        return;
    void** slot = reinterpret_cast<void**>(reinterpret_cast<char*>(object.Get()) + Scripting::GetFieldOffset(field));
    // Managed references go through the runtime's store call, not the plain memcpy that WriteValue
    // uses.
    osk::StoreReference(slot, value);
}
} // namespace

ScriptingObjectPtr CreateCollisionObject(const PhysicsContactPair& pair)
{
    const PhysicsScriptingClasses& classes = GetPhysicsScriptingClasses();
    if (classes.collision == nullptr || classes.contactPoint == nullptr)
        return nullptr;
    const bool secondParty = pair.secondParty != 0;
    // The receiver sees the other party: its body, its collider and its velocity relative to
    // the receiver's (the record keeps A's minus B's).
    Rigidbody* otherBody = secondParty ? pair.bodyA : pair.bodyB;
    Collider* otherCollider = secondParty ? pair.colliderA : pair.colliderB;
    // With A moving at 5 and B at 2 along an axis the record holds 3: B is told 3 for A, and A is
    // told -3 for B.
    const Vector3f relativeVelocity = secondParty ? pair.relativeVelocity : -pair.relativeVelocity;
    const int32_t count = static_cast<int32_t>(pair.contacts.size());

    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool reuse = manager != nullptr && manager->m_ReuseCollisionCallbacks;
    osk::Array* contacts = nullptr;
    ScriptingObjectPtr collision = nullptr;
    if (reuse)
    {
        osk::Array* kept = reinterpret_cast<osk::Array*>(s_ReusedContacts.Resolve().Get());
        contacts = kept;
        // Room for at least 64 points avoids a new array for each small pair. A later pair of 70
        // replaces it with an array of 70, and the handle below is then moved to the new array.
        if (contacts == nullptr)
            contacts = Scripting::NewArray(classes.contactPoint, sizeof(ScriptContactPoint), std::max(count, 64)).Get();
        else if (static_cast<int32_t>(Scripting::GetArrayLength(contacts)) < count)
            contacts = Scripting::NewArray(classes.contactPoint, sizeof(ScriptContactPoint), count).Get();
        if (contacts != kept)
            s_ReusedContacts.AcquireStrong(reinterpret_cast<osk::Object*>(contacts));
        collision = s_ReusedCollision.Resolve();
        if (collision == nullptr)
        {
            collision = Scripting::NewObject(classes.collision);
            s_ReusedCollision.AcquireStrong(collision);
        }
    }
    else
    {
        contacts = Scripting::NewArray(classes.contactPoint, sizeof(ScriptContactPoint), count).Get();
        collision = Scripting::NewObject(classes.collision);
    }
    if (contacts == nullptr || collision == nullptr)
        return nullptr;
    FillContacts(contacts, pair, secondParty);

    ScriptingClassPtr klass = classes.collision;
    WriteValue(collision, klass, "m_Impulse", pair.impulse);
    WriteValue(collision, klass, "m_RelativeVelocity", relativeVelocity);
    WriteReference(collision, klass, "m_Rigidbody", WrapperOf(otherBody).Get());
    WriteReference(collision, klass, "m_Collider", WrapperOf(otherCollider).Get());
    // The kept array can be longer than this pair: 3 contacts in an array of 64 leave 61 elements
    // that may hold points of earlier messages, so readers need the count.
    WriteValue(collision, klass, "m_ContactCount", count);
    // The array goes into just one of these two fields, and the other is set to null. The array in
    // m_LegacyContacts has exactly `count` elements.
    WriteReference(collision, klass, "m_ReusedContacts", reuse ? contacts : nullptr);
    WriteReference(collision, klass, "m_LegacyContacts", reuse ? nullptr : contacts);
    return collision;
}

void ReleaseReusedCollisionObjects()
{
    s_ReusedContacts.ReleaseAndClear();
    s_ReusedCollision.ReleaseAndClear();
}
