#include "Modules/Animation/GenericAnimationBindingCache.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/Animation/AnimationBinder.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
GenericAnimationBindingCache* s_Cache = nullptr;

// Fields under this meta flag are never animated.
constexpr uint32_t kMetaNotAnimatable = 0x800000;
constexpr uint32_t kUnknownOffset = 0xFFFFFFFFu;
constexpr uint32_t kScriptOffsetBit = 0x80000000u;
constexpr float kBoolThreshold = 0.001f;

uint32_t Hash(const char* text)
{
    return Crc32::Finalize(Crc32::Update(Crc32::Init(), text, std::strlen(text)));
}

int32_t KindOfNode(const char* typeName, uint32_t metaFlags)
{
    if ((metaFlags & kMetaNotAnimatable) != 0)
        return kBindUnbound;
    if (std::strcmp(typeName, "float") == 0)
        return kBindFloat;
    if (std::strcmp(typeName, "bool") == 0)
        return kBindBool;
    if (std::strcmp(typeName, "UInt8") == 0 && (metaFlags & kMetaBoolean) != 0)
        return kBindBool;
    if (std::strcmp(typeName, "int") == 0)
        return kBindInt;
    return kBindUnbound;
}

const TypeRecord* TypeOfClassID(int32_t classID)
{
    return TypeManager::IsCreated() ? TypeManager::Get().FindTypeByClassID(classID) : nullptr;
}
} // namespace

GenericAnimationBindingCache::GenericAnimationBindingCache(MemLabelId label)
    : m_Label(label), m_TypeTables(label), m_IsActiveHash(Hash("m_IsActive"))
{
}

GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    ClearTables();
}

GenericBinding GenericAnimationBindingCache::CreateGenericBinding(const char* path, const TypeRecord* type,
                                                                  int32_t scriptInstanceID, const char* attribute,
                                                                  bool isPPtrCurve) const
{
    GenericBinding binding;
    binding.path = Hash(path != nullptr ? path : "");
    binding.attribute = Hash(attribute != nullptr ? attribute : "");
    binding.script.SetInstanceID(scriptInstanceID);
    binding.typeID = type != nullptr ? type->persistentTypeID : -1;
    binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
    const AnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    if (type == nullptr || attribute == nullptr || registry == nullptr)
        return binding;
    for (size_t i = 0; i < registry->GetCount(); ++i)
    {
        const TypeRecord* registered = registry->GetType(i);
        IAnimationBinding* custom = registry->GetBinding(i);
        if (registered == nullptr || custom == nullptr || !type->IsDerivedFrom(registered))
            continue;
        GenericBinding accepted = binding;
        if (custom->GenerateBinding(attribute, isPPtrCurve, accepted))
        {
            accepted.customType = static_cast<uint8_t>(registry->GetKind(i));
            return accepted;
        }
    }
    return binding;
}

GenericValueHandler GenericAnimationBindingCache::BindGeneric(const GenericBinding& binding, Transform& target,
                                                              BoundCurve& out, const TypeRecord** referencedType)
{
    const TypeRecord* type = TypeOfClassID(binding.typeID);
    GameObject* gameObject = target.GetGameObjectPtr();
    if (type == nullptr || gameObject == nullptr)
        return kGenericHandlerNone;

    if (binding.customType != 0 && binding.customType != kHumanCurveCustomType)
    {
        Component* component = gameObject->QueryComponentByType(type);
        return component != nullptr ? BindCustom(binding, *component, out) : kGenericHandlerNone;
    }

    if (type == TypeOf<GameObject>())
    {
        // A component may not switch off its own game object: only a child's activity binds.
        if (binding.attribute != m_IsActiveHash || binding.path == 0)
            return kGenericHandlerNone;
        out.kind = kBindGameObjectActive;
        out.targetAddress = gameObject;
        out.targetObject = gameObject;
        return kGenericHandlerBool;
    }

    if (binding.typeID == kClassIDAnimator)
        return kGenericHandlerFloat;

    Component* component = gameObject->QueryComponentByType(type);
    if (component == nullptr)
        return kGenericHandlerNone;
    const TypeRecord* actual = component->GetType();
    const size_t index = actual->runtimeTypeIndex;
    if (index >= kMaxRuntimeTypeCount)
        return kGenericHandlerNone;
    if (m_TypeTables.size() <= index)
        m_TypeTables.resize_initialized(std::max<size_t>(GetRuntimeTypes().count, index + 1), nullptr);
    if (m_TypeTables[index] == nullptr)
        m_TypeTables[index] = BuildTypeTable(*component);
    return Lookup(*m_TypeTables[index], binding, *component, out, referencedType);
}

GenericValueHandler GenericAnimationBindingCache::BindCustom(const GenericBinding& binding, Object& target,
                                                             BoundCurve& out)
{
    const AnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    if (registry == nullptr || binding.customType == 0)
        return kGenericHandlerNone;
    for (const TypeRecord* klass = target.GetType(); klass != nullptr; klass = klass->base)
    {
        IAnimationBinding* custom = registry->Find(klass, binding.customType);
        if (custom == nullptr)
            continue;
        BoundCurve bound;
        if (custom->BindValue(target, binding, bound) < 0)
            return kGenericHandlerNone;
        bound.kind = binding.customType;
        bound.customBinding = custom;
        bound.targetObject = &target;
        bound.targetAddress = nullptr;
        out = bound;
        return kGenericHandlerCustom;
    }
    return kGenericHandlerNone;
}

GenericValueHandler GenericAnimationBindingCache::Lookup(const Table& table, const GenericBinding& binding,
                                                         Object& base, BoundCurve& out,
                                                         const TypeRecord** referencedType)
{
    Entry* end = table.entries + table.count;
    const Entry* found = std::lower_bound(static_cast<const Entry*>(table.entries), static_cast<const Entry*>(end), binding.attribute,
                                          [](const Entry& e, uint32_t hash) { return e.attributeHash < hash; });
    if (found == end || found->attributeHash != binding.attribute)
    {
        out.kind = kBindUnbound;
        out.targetAddress = nullptr;
        return kGenericHandlerNone;
    }
    out.targetAddress = reinterpret_cast<uint8_t*>(&base) + found->offset;
    out.kind = found->kind;
    out.targetObject = &base;
    if (binding.isPPtrCurve != 0)
    {
        if (found->kind != 9)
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

GenericAnimationBindingCache::Table* GenericAnimationBindingCache::BuildTypeTable(Object& object) const
{
    TypeTree tree(kMemTempAlloc);
    TypeTreeGenerate generate(tree, kTransferNoOptions);
    object.VirtualTransfer(generate);

    dynamic_array<Entry> entries(kMemTempAlloc);
    // The running CRC state of each level's dotted path.
    uint32_t states[TypeTree::kMaxLevels + 1] = {};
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
        const int32_t kind = KindOfNode(tree.GetTypeName(i), node.m_MetaFlag);
        const uint32_t offset = TypeTreeIterator(&tree, i).ByteOffset();
        if (kind == kBindUnbound || offset == kUnknownOffset || (offset & kScriptOffsetBit) != 0)
            continue;
        entries.push_back(Entry{Crc32::Finalize(state), offset, kind, nullptr});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.attributeHash < b.attributeHash; });

    // Header and entries in one block.
    const size_t headerSize = (sizeof(Table) + 15u) & ~size_t(15u);
    void* block = TEVRA_MALLOC_ALIGNED(m_Label, headerSize + entries.size() * sizeof(Entry), 16);
    Table* table = static_cast<Table*>(block);
    table->type = object.GetType();
    table->count = static_cast<uint32_t>(entries.size());
    table->entries = reinterpret_cast<Entry*>(static_cast<uint8_t*>(block) + headerSize);
    if (!entries.empty())
        std::memcpy(table->entries, entries.data(), entries.size() * sizeof(Entry));
    return table;
}

bool GenericAnimationBindingCache::IsHumanCurve(const GenericBinding& binding)
{
    return binding.typeID == kClassIDAnimator && binding.customType == kHumanCurveCustomType;
}

bool GenericAnimationBindingCache::SetValue(const BoundCurve& bound, float value)
{
    switch (bound.kind)
    {
        case kBindBool:
        {
            uint8_t* target = static_cast<uint8_t*>(bound.targetAddress);
            if (target == nullptr)
                return false;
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
            if (target == nullptr || !std::isfinite(value))
                return false;
            // Out-of-range values saturate rather than overflow the conversion.
            const double rounded = std::floor(static_cast<double>(value) + 0.5);
            const int32_t stored = static_cast<int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
            const bool changed = *target != stored;
            *target = stored;
            return changed;
        }
        case kBindGameObjectActive:
            if (GameObject* gameObject = static_cast<GameObject*>(bound.targetAddress))
                gameObject->SetActive(std::fabs(value) > kBoolThreshold);
            return false;
        default:
            if (bound.customBinding != nullptr)
                bound.customBinding->SetFloatValue(bound, value);
            return false;
    }
}

size_t GenericAnimationBindingCache::GetTypeTableCount() const
{
    size_t count = 0;
    for (const Table* table : m_TypeTables)
        count += table != nullptr ? 1 : 0;
    return count;
}

void GenericAnimationBindingCache::ClearTables()
{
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

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    CreateGenericAnimationBindingCache();
    return *s_Cache;
}

void CreateGenericAnimationBindingCache()
{
    if (s_Cache == nullptr)
        s_Cache = TEVRA_NEW(GenericAnimationBindingCache, kMemAnimation)(kMemAnimation);
}

void DestroyGenericAnimationBindingCache()
{
    TEVRA_DELETE(s_Cache, kMemAnimation);
    s_Cache = nullptr;
}
