#pragma once
// Resolves animated values that are neither transform channels nor material properties: a
// plain field of a native component or of a scripted behaviour's script instance (found through
// the type tree), a game object's active state, or a value that a registered custom binding
// recognises. To avoid walking type trees per curve, the cache keeps one table per engine class
// and per script class, sorted by the CRC-32 of each field's dotted path, built the first time
// an object of that class is bound. It also holds the custom bindings, by their index.
//
//   GenericAnimationBindingCache& cache = *GetGenericAnimationBindingCachePtr();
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
#include "Runtime/Scripting/ScriptingTypes.h"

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

    // Custom binding indices run below this.
    static constexpr int32_t kCustomBindingCount = 41;

    // Stores the binding under its index and offers it every curve of that class (or a class
    // derived from it) after the bindings registered before it. False (logged) for a null class
    // or binding or an index outside 1..40 that is not the human-curve index.
    bool RegisterCustomBinding(const TypeRecord* type, int32_t index, IAnimationBinding* binding);
    IAnimationBinding* GetCustomBinding(int32_t index) const;

    // The description of one curve: CRC-32 of path and attribute, the class ID, the script, and
    // the index of the first registered class binding (of the class or a base of it, in
    // registration order) that recognises the attribute, 0 when none does. A script field of an
    // enumeration type is marked as an integer curve.
    GenericBinding CreateGenericBinding(const char* path, const TypeRecord* type, int32_t scriptInstanceID,
                                        const char* attribute, bool isPPtrCurve) const;
    // Binds the description on the object at the target transform; kGenericHandlerNone when it
    // cannot be bound. For a reference field `referencedType` receives the engine class it holds.
    GenericValueHandler BindGeneric(const GenericBinding& binding, Transform& target, BoundCurve& out,
                                    const TypeRecord** referencedType = nullptr);
    // Binds a description whose custom type is set on the given object through the binding
    // registered under that index.
    GenericValueHandler BindCustom(const GenericBinding& binding, Object& target, BoundCurve& out) const;
    static bool IsHumanCurve(const GenericBinding& binding);
    // The generic value writer: true when the stored value changed (game-object activity and
    // class bindings report false).
    static bool SetValue(const BoundCurve& bound, float value);

    // How many engine-class and script-class tables exist (one per class bound so far).
    size_t GetTypeTableCount() const;
    size_t GetScriptTableCount() const { return m_ScriptTables.size(); }
    // Drops every table (the next bind rebuilds them).
    void ClearTables();
    // Drops the script-class tables (scripts reloaded: classes and offsets may differ).
    void ClearScriptTables();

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
        ScriptingClassPtr scriptClass; // null for engine classes
        const TypeRecord* type;
        uint32_t count;
        Entry* entries;
    };
    struct CustomBindingType
    {
        const TypeRecord* type;
        int32_t index;
    };

    Table* BuildTypeTable(Object& object) const;
    Table* BuildScriptTable(ScriptingObjectPtr instance, ScriptingClassPtr klass) const;
    Table* CopyTable(ScriptingClassPtr scriptClass, const TypeRecord* type, const dynamic_array<Entry>& entries) const;
    static void OnScriptsUnloading(void* cache);
    // `base` is where the table's offsets count from; `targetObject` the engine object written to.
    static GenericValueHandler Lookup(const Table& table, const GenericBinding& binding, void* base,
                                      Object* targetObject, BoundCurve& out, const TypeRecord** referencedType);

    MemLabelId m_Label;
    dynamic_array<CustomBindingType> m_CustomBindingTypes; // registration order
    IAnimationBinding* m_CustomBindings[kCustomBindingCount] = {};
    dynamic_array<Table*> m_TypeTables;   // by runtime type index
    dynamic_array<Table*> m_ScriptTables; // searched linearly
    uint32_t m_IsActiveHash;
};

// The process-wide cache: created by the animation module at its start (null before it and
// after its cleanup).
GenericAnimationBindingCache* GetGenericAnimationBindingCachePtr();
void CreateGenericAnimationBindingCache();
void DestroyGenericAnimationBindingCache();
