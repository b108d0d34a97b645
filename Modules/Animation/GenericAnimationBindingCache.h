#pragma once
// Resolves animated values that are neither transform channels nor material properties: a
// plain field of a native component (found through the class's type tree), a game object's
// active state, or a value that a registered class binding recognises. To avoid walking type
// trees per curve, the cache keeps one table per engine class, sorted by the CRC-32 of each
// field's dotted path, built the first time a component of that class is bound.
//
//   GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
//   GenericBinding binding = cache.CreateGenericBinding("Arm", TypeOf<Light>(), 0, "m_Intensity", false);
//   BoundCurve bound;
//   if (cache.BindGeneric(binding, *armTransform, bound) != kGenericHandlerNone)
//       GenericAnimationBindingCache::SetValue(bound, 0.5f);
//
// Main thread only; failures are a null result and nothing is logged (the binder leaves such
// curves unbound).
#include <cstdint>
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Containers/DynamicArray.h"

class Object;
class Transform;
struct TypeRecord;

// What writes a bound generic value.
enum GenericValueHandler : int32_t
{
    kGenericHandlerNone = 0,
    kGenericHandlerFloat,
    kGenericHandlerBool,
    kGenericHandlerInt,
    kGenericHandlerReference,
    kGenericHandlerCustom,
};

// The custom type of a human-muscle curve on the animator.
inline constexpr uint8_t kHumanCurveCustomType = 8;

class GenericAnimationBindingCache
{
public:
    explicit GenericAnimationBindingCache(MemLabelId label);
    ~GenericAnimationBindingCache();
    GenericAnimationBindingCache(const GenericAnimationBindingCache&) = delete;
    GenericAnimationBindingCache& operator=(const GenericAnimationBindingCache&) = delete;

    // The description of one curve: CRC-32 of path and attribute, the class ID, the script, and
    // the index of the first registered class binding (of the class or a base of it, in
    // registration order) that recognises the attribute, 0 when none does.
    GenericBinding CreateGenericBinding(const char* path, const TypeRecord* type, int32_t scriptInstanceID,
                                        const char* attribute, bool isPPtrCurve) const;
    // Binds the description on the object at the target transform; kGenericHandlerNone when it
    // cannot be bound. For a reference field `referencedType` receives the engine class it holds.
    GenericValueHandler BindGeneric(const GenericBinding& binding, Transform& target, BoundCurve& out,
                                    const TypeRecord** referencedType = nullptr);
    // Binds a description whose custom type is set on the given object through the class binding
    // registered under that index (for the object's class or a base of it).
    static GenericValueHandler BindCustom(const GenericBinding& binding, Object& target, BoundCurve& out);
    static bool IsHumanCurve(const GenericBinding& binding);
    // The generic value writer: true when the stored value changed (game-object activity and
    // class bindings report false).
    static bool SetValue(const BoundCurve& bound, float value);

    // How many engine-class tables exist (one per class bound so far).
    size_t GetTypeTableCount() const;
    // Drops every table (the next bind rebuilds them).
    void ClearTables();

private:
    struct Entry
    {
        uint32_t attributeHash;
        uint32_t offset;
        int32_t kind;
        const TypeRecord* referencedType;
    };
    struct Table
    {
        const TypeRecord* type;
        uint32_t count;
        Entry* entries;
    };

    Table* BuildTypeTable(Object& object) const;
    static GenericValueHandler Lookup(const Table& table, const GenericBinding& binding, Object& base,
                                      BoundCurve& out, const TypeRecord** referencedType);

    MemLabelId m_Label;
    dynamic_array<Table*> m_TypeTables; // by runtime type index
    uint32_t m_IsActiveHash;
};

// The process-wide cache: created by the animation module (null before it starts).
GenericAnimationBindingCache* GetGenericAnimationBindingCachePtr();
GenericAnimationBindingCache& GetGenericAnimationBindingCache();
void CreateGenericAnimationBindingCache();
void DestroyGenericAnimationBindingCache();
