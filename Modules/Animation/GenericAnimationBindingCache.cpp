/*
 * Turns animation curves, named by path, class and field, into addresses their values can be
 * written to. CreateGenericBinding hashes the names into a binding; BindGeneric later finds the
 * component on the target game object and looks the attribute hash up in a table of field offsets,
 * and SetValue stores through the address found. A table is built from a generated type tree on
 * the first bind of a native type or script class and then reused. Registered custom bindings are
 * asked first and bypass the tables. The CRC of the dotted field path links all steps, so bindings
 * and tables must hash alike.
 */
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/Animation/AnimatedFieldKind.h"
#include "Modules/Animation/AnimationBinder.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Scripting/AnimationScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
GenericAnimationBindingCache* s_Cache = nullptr;

// Has the top bit set as well, so a test for kScriptOffsetBit alone would take an unknown offset
// for one inside a script.
constexpr uint32_t kUnknownOffset = 0xFFFFFFFFu;
// Marks an offset that counts from the script instance; the lower 31 bits hold the offset, so
// 0x80000018 is byte 24 of the instance.
constexpr uint32_t kScriptOffsetBit = 0x80000000u;
constexpr float kBoolThreshold = 0.001f;
// An object-reference field of a script.
constexpr int32_t kBindScriptReference = 9;

uint32_t Hash(const char* text)
{
    // Has to agree with the table builders, which feed the same CRC piece by piece: "a", "." and
    // "b" in turn give the hash of "a.b".
    return Crc32::Finalize(Crc32::Update(Crc32::Init(), text, std::strlen(text)));
}

const TypeRecord* TypeOfClassID(int32_t classID)
{
    return TypeManager::IsCreated() ? TypeManager::Get().FindTypeByClassID(classID) : nullptr;
}

// A field of that name in the class or one of its bases.
ScriptingFieldPtr FindScriptField(ScriptingClassPtr klass, const char* name, size_t length)
{
    Scripting::TempAllocVector<ScriptingFieldPtr> fields;
    // Starts at the most derived class, so a field that hides one of the same name in a base is
    // found first.
    for (; klass != nullptr; klass = Scripting::GetParentClass(klass))
    {
        fields.clear();
        Scripting::GetFields(klass, fields);
        for (ScriptingFieldPtr field : fields)
        {
            const char* fieldName = Scripting::GetFieldName(field);
            // The name may be one part of a longer path with no terminator after it, hence the
            // test by length and memcmp.
            if (fieldName != nullptr && std::strlen(fieldName) == length && std::memcmp(fieldName, name, length) == 0)
                return field;
        }
    }
    return nullptr;
}

ScriptingClassPtr ScriptFieldClass(ScriptingFieldPtr field)
{
    return Scripting::GetClassFromType(Scripting::GetFieldType(field));
}

bool IsNotKeyable(ScriptingFieldPtr field)
{
    ScriptingClassPtr attribute = GetAnimationScriptingClasses().notKeyableAttribute;
    return attribute != nullptr && Scripting::FieldHasAttribute(field, attribute);
}

// The field that a dotted path names, walking each name in the class of the previous field's
// type; null when a name is missing.
ScriptingFieldPtr FindScriptFieldPath(ScriptingClassPtr klass, const char* path)
{
    ScriptingFieldPtr field = nullptr;
    // For "a.b" the first round looks up the one character "a" and moves to the class of that
    // field's type; the second finds "b", sees no dot left and returns it. A field type without a
    // class ends the loop with null.
    while (klass != nullptr)
    {
        const char* dot = std::strchr(path, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - path) : std::strlen(path);
        field = FindScriptField(klass, path, length);
        if (field == nullptr || dot == nullptr)
            return field;
        klass = ScriptFieldClass(field);
        path = dot + 1;
    }
    return nullptr;
}

ScriptAsset* ResolveScriptAsset(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    PPtr<Object> script;
    script.SetInstanceID(instanceID);
    return DynamicObjectCast<ScriptAsset>(static_cast<Object*>(script));
}

// The behaviour of the game object that runs that script.
ScriptBehaviour* FindBehaviourOfScript(GameObject& gameObject, int32_t scriptInstanceID)
{
    // Zero means no script; without this test it would match a behaviour whose own script ID is 0.
    if (scriptInstanceID == 0)
        return nullptr;
    // If two behaviours of the object run the same script, the first in component order is taken.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        ScriptBehaviour* behaviour = DynamicObjectCast<ScriptBehaviour>(gameObject.GetComponentAtIndex(i));
        if (behaviour != nullptr && behaviour->GetManagedReference().GetScriptInstanceID() == scriptInstanceID)
            return behaviour;
    }
    return nullptr;
}
} // namespace

GenericAnimationBindingCache::GenericAnimationBindingCache(MemLabelId label)
    : m_Label(label),
      m_CustomBindingTypes(label),
      m_TypeTables(label),
      m_ScriptTables(label),
      m_IsActiveHash(Hash("m_IsActive"))
{
    // The callback gets this as its argument, so the destructor unregisters the same function and
    // pointer before the cache is gone.
    GlobalCallbacks::Get().beforeDomainUnload.Register(nullptr, &OnScriptsUnloading, this);
}

GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    GlobalCallbacks::Get().beforeDomainUnload.Unregister(&OnScriptsUnloading, this);
    ClearTables();
}

void GenericAnimationBindingCache::OnScriptsUnloading(void* cache)
{
    // Script tables are keyed by class pointers of the domain being unloaded. Type tables describe
    // native components and stay.
    static_cast<GenericAnimationBindingCache*>(cache)->ClearScriptTables();
}

bool GenericAnimationBindingCache::RegisterCustomBinding(const TypeRecord* type, int32_t index,
                                                         IAnimationBinding* binding)
{
    FAIL_IF_V(type == nullptr || binding == nullptr, false,
              "Cannot register an animation binding without a class and a binding");
    // Index 0 is refused because a customType of 0 stands for no custom binding, and BindGeneric
    // never passes the human curve index on to a custom binding.
    FAIL_IF_V(index <= 0 || index >= kCustomBindingCount || index == kHumanCurveCustomType, false,
              "Cannot register an animation binding of %s under index %d", type->className, index);
    m_CustomBindings[index] = binding;
    // A class registering again (after its own restart) keeps its place in the order.
    for (const CustomBindingType& registered : m_CustomBindingTypes)
    {
        if (registered.type == type && registered.index == index)
            return true;
    }
    // The order of this list is the order in which CreateGenericBinding asks the bindings.
    m_CustomBindingTypes.push_back(CustomBindingType{type, index});
    return true;
}

IAnimationBinding* GenericAnimationBindingCache::GetCustomBinding(int32_t index) const
{
    return index > 0 && index < kCustomBindingCount ? m_CustomBindings[index] : nullptr;
}

GenericBinding GenericAnimationBindingCache::CreateGenericBinding(const char* path, const TypeRecord* type,
                                                                  int32_t scriptInstanceID, const char* attribute,
                                                                  bool isPPtrCurve) const
{
    GenericBinding binding;
    // A null path or attribute gives the same hash as an empty one.
    binding.path = Hash(path != nullptr ? path : "");
    binding.attribute = Hash(attribute != nullptr ? attribute : "");
    binding.script.SetInstanceID(scriptInstanceID);
    binding.typeID = type != nullptr ? type->persistentTypeID : -1;
    binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
    if (type == nullptr || attribute == nullptr)
        return binding;
    if (!isPPtrCurve && type == TypeOf<ScriptBehaviour>())
    {
        // Enumeration fields take whole values: the heaviest state wins instead of a blend.
        ScriptAsset* script = ResolveScriptAsset(scriptInstanceID);
        ScriptingClassPtr klass = script != nullptr ? script->GetClass() : nullptr;
        ScriptingFieldPtr field = klass != nullptr ? FindScriptFieldPath(klass, attribute) : nullptr;
        ScriptingClassPtr fieldClass = field != nullptr ? ScriptFieldClass(field) : nullptr;
        // Any missing link, be it the script, its class or the field, leaves isIntCurve at 0.
        binding.isIntCurve = fieldClass != nullptr && Scripting::IsEnum(fieldClass) ? 1 : 0;
    }
    for (const CustomBindingType& registered : m_CustomBindingTypes)
    {
        IAnimationBinding* custom = m_CustomBindings[registered.index];
        if (custom == nullptr || !type->IsDerivedFrom(registered.type))
            continue;
        // Each binding works on a copy, so one that changes fields and then refuses leaves no
        // trace for the next. The first to accept wins.
        GenericBinding accepted = binding;
        if (custom->CreateBinding(attribute, isPPtrCurve, accepted))
        {
            // Set after acceptance, over whatever the binding stored there, because BindGeneric
            // uses it to find the binding again.
            accepted.customType = static_cast<uint8_t>(registered.index);
            return accepted;
        }
    }
    return binding;
}

// Tries a custom binding first, then game object activity, the animator, script fields and finally
// component fields. The return value decides whether out may be used: some paths return
// kGenericHandlerNone after filling part of it.
GenericValueHandler GenericAnimationBindingCache::BindGeneric(const GenericBinding& binding, Transform& target,
                                                              BoundCurve& out, const TypeRecord** referencedType)
{
    const TypeRecord* type = TypeOfClassID(binding.typeID);
    GameObject* gameObject = target.GetGameObjectPtr();
    if (type == nullptr || gameObject == nullptr)
        return kGenericHandlerNone;

    if (binding.customType != 0 && binding.customType != kHumanCurveCustomType)
    {
        // A game object can hold several script behaviours that share this native type, so the
        // script ID has to pick one.
        Object* component = type == TypeOf<ScriptBehaviour>()
                                ? FindBehaviourOfScript(*gameObject, binding.script.GetInstanceID())
                                : gameObject->QueryComponentByType(type);
        return component != nullptr ? BindCustom(binding, *component, out) : kGenericHandlerNone;
    }

    if (type == TypeOf<GameObject>())
    {
        // A component may not switch off its own game object: only a child's activity binds.
        if (binding.attribute != m_IsActiveHash || binding.path == 0)
            return kGenericHandlerNone;
        out.kind = kBindGameObjectActive;
        // The address is the game object itself rather than a field; SetValue casts it back under
        // this kind.
        out.targetAddress = gameObject;
        out.targetObject = gameObject;
        return kGenericHandlerBool;
    }

    // No address is looked up here and out stays untouched; the caller gets only the handler.
    if (binding.typeID == kClassIDAnimator)
        return kGenericHandlerFloat;

    if (type == TypeOf<ScriptBehaviour>())
    {
        ScriptAsset* script = ResolveScriptAsset(binding.script.GetInstanceID());
        ScriptBehaviour* behaviour =
            script != nullptr ? FindBehaviourOfScript(*gameObject, binding.script.GetInstanceID()) : nullptr;
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : SCRIPTING_NULL;
        if (instance == SCRIPTING_NULL)
            return kGenericHandlerNone;
        // The class of the live instance is used, not that of the script asset, since the offsets
        // must fit the object they are added to.
        ScriptingClassPtr klass = Scripting::GetObjectClass(instance);
        Table* table = nullptr;
        for (Table* candidate : m_ScriptTables)
        {
            if (candidate->scriptClass == klass)
            {
                table = candidate;
                break;
            }
        }
        if (table == nullptr)
        {
            table = BuildScriptTable(instance, klass);
            if (table == nullptr)
                return kGenericHandlerNone;
            m_ScriptTables.push_back(table);
        }
        // The table's offsets count from the script instance; the target object stays the
        // behaviour, whose instance ID the component watches.
        return Lookup(*table, binding, instance.Get(), behaviour, out, referencedType);
    }

    Component* component = gameObject->QueryComponentByType(type);
    if (component == nullptr)
        return kGenericHandlerNone;
    // If the component is of a class derived from the requested one, the table has to match its
    // real layout.
    const TypeRecord* actual = component->GetType();
    const size_t index = actual->runtimeTypeIndex;
    if (index >= kMaxRuntimeTypeCount)
        return kGenericHandlerNone;
    // Grows to the full number of runtime types at once, so types met later normally find their
    // slot. Null marks a type whose table is not built yet.
    if (m_TypeTables.size() <= index)
        m_TypeTables.resize_initialized(std::max<size_t>(GetRuntimeTypes().count, index + 1), nullptr);
    // Built from the first component met and reused for later ones of the type, so field offsets
    // must be the same in each of them.
    if (m_TypeTables[index] == nullptr)
        m_TypeTables[index] = BuildTypeTable(*component);
    return Lookup(*m_TypeTables[index], binding, component, component, out, referencedType);
}

GenericValueHandler GenericAnimationBindingCache::BindCustom(const GenericBinding& binding, Object& target,
                                                             BoundCurve& out) const
{
    IAnimationBinding* custom = GetCustomBinding(binding.customType);
    if (custom == nullptr)
        return kGenericHandlerNone;
    BoundCurve bound;
    bound.kind = binding.customType;
    bound.customBinding = custom;
    bound.targetObject = &target;
    bound.targetAddress = nullptr;
    if (custom->ResolveBinding(target, binding, bound) == nullptr)
        return kGenericHandlerNone;
    // Set again so that they hold whatever ResolveBinding did to bound: SetValue dispatches on
    // kind and customBinding. The target address stays as the binding left it.
    bound.kind = binding.customType;
    bound.customBinding = custom;
    bound.targetObject = &target;
    out = bound;
    return kGenericHandlerCustom;
}

GenericValueHandler GenericAnimationBindingCache::Lookup(const Table& table, const GenericBinding& binding,
                                                         void* base, Object* targetObject, BoundCurve& out,
                                                         const TypeRecord** referencedType)
{
    Entry* end = table.entries + table.count;
    // Valid only on entries sorted by hash, which CopyTable ensures.
    const Entry* found = std::lower_bound(static_cast<const Entry*>(table.entries), static_cast<const Entry*>(end), binding.attribute,
                                          [](const Entry& e, uint32_t hash) { return e.attributeHash < hash; });
    if (found == end || found->attributeHash != binding.attribute)
    {
        out.kind = kBindUnbound;
        out.targetAddress = nullptr;
        return kGenericHandlerNone;
    }
    out.targetAddress = static_cast<uint8_t*>(base) + found->offset;
    out.kind = found->kind;
    out.targetObject = targetObject;
    if (binding.isPPtrCurve != 0)
    {
        // Reference curves fit only reference fields. The reverse is caught by the default case
        // below, which turns away a number curve on a reference field.
        if (found->kind != kBindScriptReference)
            return kGenericHandlerNone;
        if (referencedType != nullptr)
            *referencedType = found->referencedType;
        return kGenericHandlerReference;
    }
    switch (found->kind)
    {
        case kBindInt:
        case kBindDiscrete: return kGenericHandlerInt;
        case kBindBool: return kGenericHandlerBool;
        case kBindFloat: return kGenericHandlerFloat;
        default: return kGenericHandlerNone;
    }
}

// The object describes itself: its own transfer runs against a generator, and names, levels and
// offsets are then read from the resulting tree, so no list of fields has to be kept by hand.
GenericAnimationBindingCache::Table* GenericAnimationBindingCache::BuildTypeTable(Object& object) const
{
    TypeTree tree(kMemTempAlloc);
    TypeTreeGenerate generate(tree, kTransferNoOptions);
    object.VirtualTransfer(generate);

    dynamic_array<Entry> entries(kMemTempAlloc);
    // The running CRC state of each level's dotted path.
    uint32_t states[TypeTree::kMaxLevels + 1] = {};
    // Node 0 is the root, whose name is not part of any path. Parents come before their children:
    // for a, a.x and a.y, both x and y continue from states[1].
    for (int i = 1; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.GetNode(i);
        const int level = node.m_Level;
        if (level < 1 || level > TypeTree::kMaxLevels)
            continue;
        const char* name = tree.GetFieldName(i);
        uint32_t state = level == 1 ? Crc32::Init() : Crc32::Update(states[level - 1], ".", 1);
        state = Crc32::Update(state, name, std::strlen(name));
        // Stored unfinalized and before the kind test, because a struct that cannot be animated
        // itself still has children that continue from its state.
        states[level] = state;
        const int32_t kind = AnimatedValueKindOfNode(tree.GetTypeName(i), node.m_MetaFlag);
        const uint32_t offset = TypeTreeIterator(&tree, i).ByteOffset();
        if (kind == kBindUnbound || offset == kUnknownOffset || (offset & kScriptOffsetBit) != 0)
            continue;
        entries.push_back(Entry{Crc32::Finalize(state), offset, kind, nullptr});
    }
    return CopyTable(nullptr, object.GetType(), entries);
}

GenericAnimationBindingCache::Table* GenericAnimationBindingCache::BuildScriptTable(ScriptingObjectPtr instance,
                                                                                    ScriptingClassPtr klass) const
{
    TypeTree tree(kMemTempAlloc);
    TypeTreeGenerate generate(tree, kTransferNoOptions);
    generate.SetScriptObject(instance.Get(), static_cast<size_t>(Scripting::GetClassInstanceSize(klass)));
    // Opens a root by hand so that the script's fields land on level 1, where the loop below
    // starts their paths. EndTransfer runs before the result is tested, so the pair is closed on
    // failure as well.
    generate.BeginTransfer("Base", Scripting::GetClassName(klass), nullptr, kMetaNone);
    const bool transferred = TransferScriptObjectFields(generate, instance, klass);
    generate.EndTransfer();
    if (!transferred)
        return nullptr;

    const ScriptingManager* scripting = GetScriptingManagerPtr();
    dynamic_array<Entry> entries(kMemTempAlloc);
    uint32_t states[TypeTree::kMaxLevels + 1] = {};
    // Each level's dotted path, for checking deeper fields against the class.
    core::string paths[TypeTree::kMaxLevels + 1];
    for (int i = 1; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.GetNode(i);
        const int level = node.m_Level;
        if (level < 1 || level > TypeTree::kMaxLevels)
            continue;
        const char* name = tree.GetFieldName(i);
        uint32_t state = level == 1 ? Crc32::Init() : Crc32::Update(states[level - 1], ".", 1);
        state = Crc32::Update(state, name, std::strlen(name));
        states[level] = state;
        paths[level] = level == 1 ? core::string(name, kMemTempAlloc) : paths[level - 1] + "." + name;
        const uint32_t offset = TypeTreeIterator(&tree, i).ByteOffset();
        // Only fields of the script instance itself.
        if (offset == kUnknownOffset || (offset & kScriptOffsetBit) == 0)
            continue;
        // The marker has to go before the value is stored, as Lookup adds the offset directly to
        // the instance address.
        const uint32_t instanceOffset = offset & ~kScriptOffsetBit;
        int32_t kind = AnimatedValueKindOfNode(tree.GetTypeName(i), node.m_MetaFlag);
        if (kind != kBindUnbound)
        {
            // A name the class does not have keeps its kind.
            if (ScriptingFieldPtr field = FindScriptFieldPath(klass, paths[level].c_str()))
            {
                if (IsNotKeyable(field))
                    continue;
                ScriptingClassPtr fieldClass = ScriptFieldClass(field);
                // An enumeration can arrive here with the plain int kind; the class of the script
                // field is what tells the two apart.
                if (kind == kBindInt && fieldClass != nullptr && Scripting::IsEnum(fieldClass))
                    kind = kBindDiscrete;
            }
            entries.push_back(Entry{Crc32::Finalize(state), instanceOffset, kind, nullptr});
            continue;
        }
        // Only fields at the top level can become references; a nested one gets no entry.
        if (level != 1 || scripting == nullptr)
            continue;
        // An object reference to an engine object other than a behaviour or a plain object.
        ScriptingFieldPtr field = FindScriptField(klass, name, std::strlen(name));
        if (field == nullptr || IsNotKeyable(field))
            continue;
        ScriptingClassPtr fieldClass = ScriptFieldClass(field);
        const TypeRecord* engineType = fieldClass != nullptr ? scripting->GetNativeTypeForClass(fieldClass) : nullptr;
        if (engineType == nullptr || engineType == TypeOf<ScriptBehaviour>() || engineType == TypeOf<Object>())
            continue;
        // The engine type is kept with the entry so that Lookup can hand it to the caller as
        // referencedType.
        entries.push_back(Entry{Crc32::Finalize(state), instanceOffset, kBindScriptReference, engineType});
    }
    return CopyTable(klass, TypeOf<ScriptBehaviour>(), entries);
}

GenericAnimationBindingCache::Table* GenericAnimationBindingCache::CopyTable(ScriptingClassPtr scriptClass,
                                                                             const TypeRecord* type,
                                                                             const dynamic_array<Entry>& source) const
{
    dynamic_array<Entry> entries(source, kMemTempAlloc);
    // Lookup's binary search depends on this order; the source is const, hence the copy.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.attributeHash < b.attributeHash; });
    // Header and entries in one block.
    const size_t headerSize = (sizeof(Table) + 15u) & ~size_t(15u);
    // Rounding the header up to 16 keeps the entries aligned: a 40-byte header would take (40 +
    // 15) & ~15 = 48 bytes. A single TEVRA_FREE of the table releases both, so the entries must
    // never be freed on their own.
    void* block = TEVRA_MALLOC_ALIGNED(m_Label, headerSize + entries.size() * sizeof(Entry), 16);
    Table* table = static_cast<Table*>(block);
    table->scriptClass = scriptClass;
    table->type = type;
    table->count = static_cast<uint32_t>(entries.size());
    table->entries = reinterpret_cast<Entry*>(static_cast<uint8_t*>(block) + headerSize);
    // A table without entries is still returned and kept, so a type with nothing to animate is not
    // scanned again.
    if (!entries.empty())
        std::memcpy(table->entries, entries.data(), entries.size() * sizeof(Entry));
    return table;
}

bool GenericAnimationBindingCache::IsHumanCurve(const GenericBinding& binding)
{
    return binding.typeID == kClassIDAnimator && binding.customType == kHumanCurveCustomType;
}

// Returns true only when a plain field took a different value. Game object activity and custom
// bindings are written too but report false.
bool GenericAnimationBindingCache::SetValue(const BoundCurve& bound, float value)
{
    switch (bound.kind)
    {
        case kBindBool:
        {
            uint8_t* target = static_cast<uint8_t*>(bound.targetAddress);
            if (target == nullptr)
                return false;
            // A value of 0.3 or -1 stores 1, while 0.0005 stores 0.
            const uint8_t stored = std::fabs(value) > kBoolThreshold ? 1 : 0;
            const bool changed = *target != stored;
            *target = stored;
            return changed;
        }
        case kBindFloat:
        {
            float* target = static_cast<float*>(bound.targetAddress);
            if (target == nullptr)
                return false;
            const bool changed = *target != value;
            *target = value;
            return changed;
        }
        case kBindInt:
        case kBindDiscrete:
        {
            int32_t* target = static_cast<int32_t*>(bound.targetAddress);
            // NaN and infinity leave the field as it was: NaN would pass through the clamp, and
            // converting it to an int is undefined.
            if (target == nullptr || !std::isfinite(value))
                return false;
            // Out-of-range values saturate rather than overflow the conversion.
            const double rounded = std::floor(static_cast<double>(value) + 0.5);
            // Halves go up: 2.5 gives 3 and -2.5 gives -2, while 3e9 is held at 2147483647. The
            // work is done in double because float cannot hold that limit exactly.
            const int32_t stored = static_cast<int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
            const bool changed = *target != stored;
            *target = stored;
            return changed;
        }
        case kBindGameObjectActive:
            if (GameObject* gameObject = static_cast<GameObject*>(bound.targetAddress))
            {
                // Only a change (de)activates: the same value every step wakes nothing again.
                const bool active = std::fabs(value) > kBoolThreshold;
                if (gameObject->IsSelfActive() != active)
                    gameObject->SetActive(active);
            }
            return false;
        // Custom bindings are reached here; a kind with no case and no custom binding writes
        // nothing.
        default:
            if (bound.customBinding != nullptr)
                bound.customBinding->WriteFloat(bound, value);
            return false;
    }
}

size_t GenericAnimationBindingCache::GetTypeTableCount() const
{
    size_t count = 0;
    // Null slots are types that no bind has built a table for, so they are not counted.
    for (const Table* table : m_TypeTables)
        count += table != nullptr ? 1 : 0;
    return count;
}

void GenericAnimationBindingCache::ClearScriptTables()
{
    // The next bind of a script finds no table and builds one anew from the class of its instance.
    for (Table* table : m_ScriptTables)
        TEVRA_FREE(m_Label, table);
    m_ScriptTables.clear();
}

void GenericAnimationBindingCache::ClearTables()
{
    ClearScriptTables();
    for (Table*& table : m_TypeTables)
    {
        TEVRA_FREE(m_Label, table);
        table = nullptr;
    }
    m_TypeTables.clear();
}

GenericAnimationBindingCache* GetGenericAnimationBindingCachePtr()
{
    return s_Cache;
}

void CreateGenericAnimationBindingCache()
{
    // The label is passed twice: once for the cache object and once as the label its tables are
    // allocated under. A second call keeps the existing cache.
    if (s_Cache == nullptr)
        s_Cache = TEVRA_NEW(GenericAnimationBindingCache, kMemAnimation)(kMemAnimation);
}

void DestroyGenericAnimationBindingCache()
{
    TEVRA_DELETE(s_Cache, kMemAnimation);
    // Cleared so that the getter returns null and a later create starts with a fresh cache.
    s_Cache = nullptr;
}
