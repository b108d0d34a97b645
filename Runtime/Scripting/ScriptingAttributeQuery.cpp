#include "Runtime/Scripting/ScriptingAttributeQuery.h"
#include <cstring>
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
ScriptingClassPtr CorlibClass(const char* namespaze, const char* name)
{
    return Scripting::GetClassFromImage(Scripting::GetCorlibImage(), namespaze, name);
}

// The value of a field of a script object, copied out; false when the field is absent.
template <class T>
bool ReadField(ScriptingObjectPtr object, ScriptingFieldPtr field, T& value)
{
    if (object == nullptr || field == nullptr)
        return false;
    std::memcpy(&value, reinterpret_cast<const char*>(object.Get()) + Scripting::GetFieldOffset(field), sizeof(T));
    return true;
}
} // namespace

ScriptingAttributeUsage ScriptingAttributeQuery::GetUsage(ScriptingClassPtr attributeClass)
{
    ScriptingAttributeUsage usage;
    ScriptingClassPtr usageClass = CorlibClass("System", "AttributeUsageAttribute");
    if (attributeClass == usageClass)
    {
        usage.validTargets = kAttributeTargetClass;
        return usage;
    }
    if (usageClass == nullptr)
        return usage;

    ScriptingFieldPtr targets = Scripting::GetFieldByName(usageClass, "m_attributeTarget");
    ScriptingFieldPtr allowMultiple = Scripting::GetFieldByName(usageClass, "m_allowMultiple");
    ScriptingFieldPtr inherited = Scripting::GetFieldByName(usageClass, "m_inherited");
    if (targets == nullptr)
    {
        targets = Scripting::GetFieldByName(usageClass, "valid_on");
        allowMultiple = Scripting::GetFieldByName(usageClass, "allow_multiple");
        inherited = Scripting::GetFieldByName(usageClass, "inherited");
    }

    const ScriptingClassPtr attributeBase = CorlibClass("System", "Attribute");
    for (ScriptingClassPtr current = attributeClass; current != nullptr && current != attributeBase;
         current = Scripting::GetParentClass(current))
    {
        ScriptingCustomAttrInfoPtr info = Scripting::GetClassCustomAttributes(current);
        if (!Scripting::HasCustomAttribute(info, usageClass))
            continue;
        ScriptingObjectPtr attribute = Scripting::GetCustomAttribute(info, usageClass);
        uint8_t flag = 0;
        if (ReadField(attribute, allowMultiple, flag))
            usage.allowMultiple = flag != 0;
        if (ReadField(attribute, inherited, flag))
            usage.inherited = flag != 0;
        ReadField(attribute, targets, usage.validTargets);
        Scripting::FreeCustomAttributes(info);
        break;
    }
    return usage;
}

bool ScriptingAttributeQuery::AddAttribute(ScriptingClassPtr attributeClass)
{
    if (attributeClass == nullptr || count >= kMaxAttributes)
        return false;
    attributes[count] = attributeClass;
    usages[count] = GetUsage(attributeClass);
    ++count;
    return true;
}

ScriptingAttributeQueryIterator::ScriptingAttributeQueryIterator(ScriptingClassPtr klass,
                                                                 const ScriptingAttributeQuery& query)
    : m_Class(klass), m_Query(query), m_FetchedInfos(MemLabelId{kMemScriptingId})
{
    m_FetchedInfos.reserve(16);
    bool anyTypes = false;
    bool anyMethods = false;
    for (int i = 0; i < query.count; ++i)
    {
        anyTypes |= TargetsTypes(i);
        anyMethods |= TargetsMethods(i);
    }
    m_EffectiveFlags = query.flags;
    if (!anyTypes)
        m_EffectiveFlags &= ~ScriptingAttributeQuery::kSearchClasses;
    if (!anyMethods)
        m_EffectiveFlags &= ~ScriptingAttributeQuery::kSearchMethods;
    m_State = (m_EffectiveFlags & ScriptingAttributeQuery::kSearchClasses) != 0 ? kStateClassStep : kStateMethodStart;
    if (klass == nullptr)
        m_State = kStateDone;
}

ScriptingAttributeQueryIterator::~ScriptingAttributeQueryIterator()
{
    ReleaseMatch();
}

bool ScriptingAttributeQueryIterator::TargetsTypes(int index) const
{
    return (m_Query.usages[index].validTargets & kAttributeTargetTypes) != 0;
}

bool ScriptingAttributeQueryIterator::TargetsMethods(int index) const
{
    return (m_Query.usages[index].validTargets & kAttributeTargetMethods) != 0;
}

ScriptingCustomAttrInfoPtr ScriptingAttributeQueryIterator::Fetch(ScriptingClassPtr klass)
{
    ScriptingCustomAttrInfoPtr info = Scripting::GetClassCustomAttributes(klass);
    if (info != nullptr)
        m_FetchedInfos.push_back(info);
    return info;
}

void ScriptingAttributeQueryIterator::Match(ScriptingClassPtr attributeClass, ScriptingCustomAttrInfoPtr info,
                                            ScriptingClassPtr owner)
{
    m_Found = true;
    m_MatchClass = attributeClass;
    m_MatchInfo = info;
    m_MatchOwner = owner;
}

void ScriptingAttributeQueryIterator::ReleaseMatch()
{
    m_Found = false;
    m_MatchClass = nullptr;
    m_MatchInfo = nullptr;
    m_MatchOwner = nullptr;
    m_Instances.ReleaseAndClear();
    m_InstanceCount = -1;
    for (ScriptingCustomAttrInfoPtr info : m_FetchedInfos)
        Scripting::FreeCustomAttributes(info);
    m_FetchedInfos.clear();
}

ScriptingAttributeQueryIterator* ScriptingAttributeQueryIterator::Next()
{
    // Infos fetched for the previous match are released, but the class's and the method's own
    // infos are still needed by the scan that resumes: fetch those again below when lost.
    const bool keepClassInfo = m_State == kStatePlainClassScan || m_State == kStateInheritedClassScan;
    const bool keepMethodInfo = m_State == kStatePlainMethodScan || m_State == kStateInheritedMethodScan;
    ReleaseMatch();
    if (keepClassInfo)
        m_ClassInfo = Fetch(m_Class);
    if (keepMethodInfo && m_Method != nullptr)
    {
        m_MethodInfo = Scripting::GetMethodCustomAttributes(m_Method);
        if (m_MethodInfo != nullptr)
            m_FetchedInfos.push_back(m_MethodInfo);
    }

    const ScriptingAttributeQuery& query = m_Query;
    for (;;)
    {
        switch (m_State)
        {
            case kStateClassStep:
            {
                m_ClassInfo = Fetch(m_Class);
                bool inheritedForTypes = false;
                for (int i = 0; i < query.count; ++i)
                    inheritedForTypes |= TargetsTypes(i) && query.usages[i].inherited;
                m_AttributeIndex = 0;
                if (inheritedForTypes)
                    m_State = kStateInheritedClassScan;
                else if (m_ClassInfo != nullptr)
                    m_State = kStatePlainClassScan;
                else
                    m_State = kStateMethodStart;
                break;
            }
            case kStateInheritedClassScan:
            {
                const CommonScriptingClasses* common = GetCommonScriptingClasses();
                const ScriptingClassPtr systemObject = common != nullptr ? common->systemObject : nullptr;
                const ScriptingClassPtr valueType = common != nullptr ? common->valueType : nullptr;
                while (m_AttributeIndex < query.count)
                {
                    const int i = m_AttributeIndex++;
                    if (!TargetsTypes(i))
                        continue;
                    if (!query.usages[i].inherited)
                    {
                        if (Scripting::HasCustomAttribute(m_ClassInfo, query.attributes[i]))
                        {
                            Match(query.attributes[i], m_ClassInfo, m_Class);
                            return this;
                        }
                        continue;
                    }
                    for (ScriptingClassPtr current = m_Class;
                         current != nullptr && current != systemObject && current != valueType;
                         current = Scripting::GetParentClass(current))
                    {
                        ScriptingCustomAttrInfoPtr info = current == m_Class ? m_ClassInfo : Fetch(current);
                        if (Scripting::HasCustomAttribute(info, query.attributes[i]))
                        {
                            Match(query.attributes[i], info, current);
                            return this;
                        }
                    }
                }
                m_State = kStateMethodStart;
                break;
            }
            case kStatePlainClassScan:
                while (m_AttributeIndex < query.count)
                {
                    const int i = m_AttributeIndex++;
                    if (Scripting::HasCustomAttribute(m_ClassInfo, query.attributes[i]))
                    {
                        Match(query.attributes[i], m_ClassInfo, m_Class);
                        return this;
                    }
                }
                m_State = kStateMethodStart;
                break;
            case kStateMethodStart:
                if ((m_EffectiveFlags & ScriptingAttributeQuery::kSearchMethods) == 0)
                {
                    m_State = kStateDone;
                    break;
                }
                m_MethodClass = m_Class;
                m_MethodIterator = nullptr;
                m_State = kStateMethodStep;
                break;
            case kStateMethodStep:
            {
                m_Method = Scripting::IterateMethods(m_MethodClass, &m_MethodIterator);
                if (m_Method == nullptr)
                {
                    ScriptingClassPtr parent = query.walkParents ? Scripting::GetParentClass(m_MethodClass) : nullptr;
                    if (parent == nullptr)
                    {
                        m_State = kStateDone;
                        break;
                    }
                    m_MethodClass = parent;
                    m_MethodIterator = nullptr;
                    break;
                }
                m_MethodInfo = Scripting::GetMethodCustomAttributes(m_Method);
                if (m_MethodInfo != nullptr)
                    m_FetchedInfos.push_back(m_MethodInfo);
                bool inheritedForMethods = false;
                for (int i = 0; i < query.count; ++i)
                    inheritedForMethods |= TargetsMethods(i) && query.usages[i].inherited;
                m_AttributeIndex = 0;
                if (inheritedForMethods)
                    m_State = kStateInheritedMethodScan;
                else if (m_MethodInfo != nullptr)
                    m_State = kStatePlainMethodScan;
                break;
            }
            case kStateInheritedMethodScan:
            case kStatePlainMethodScan:
                while (m_AttributeIndex < query.count)
                {
                    const int i = m_AttributeIndex++;
                    if (m_State == kStateInheritedMethodScan && !TargetsMethods(i))
                        continue;
                    if (Scripting::HasCustomAttribute(m_MethodInfo, query.attributes[i]))
                    {
                        Match(query.attributes[i], m_MethodInfo, Scripting::GetMethodClass(m_Method));
                        return this;
                    }
                }
                m_State = kStateMethodStep;
                break;
            case kStateDone: return nullptr;
        }
    }
}

void ScriptingAttributeQueryIterator::EnsureInstances()
{
    if (m_InstanceCount >= 0 || !m_Found)
        return;
    ScriptingArrayPtr all = Scripting::ConstructCustomAttributes(m_MatchInfo);
    m_Instances.AcquireStrong(ScriptingObjectPtr(all));
    m_InstanceCount = 0;
    const uint32_t length = all != nullptr ? Scripting::GetArrayLength(all) : 0;
    for (uint32_t i = 0; i < length; ++i)
    {
        ScriptingObjectPtr attribute = *Scripting::GetObjectArrayElementPtr(all, static_cast<int32_t>(i));
        if (attribute != nullptr && Scripting::IsSubclassOf(Scripting::GetObjectClass(attribute), m_MatchClass))
            ++m_InstanceCount;
    }
}

int ScriptingAttributeQueryIterator::GetInstanceCount()
{
    EnsureInstances();
    return m_InstanceCount > 0 ? m_InstanceCount : 0;
}

ScriptingObjectPtr ScriptingAttributeQueryIterator::GetInstance(int index)
{
    EnsureInstances();
    if (index < 0 || index >= m_InstanceCount)
        return SCRIPTING_NULL;
    ScriptingObjectPtr held = m_Instances.Resolve();
    ScriptingArrayPtr all(held);
    const uint32_t length = Scripting::GetArrayLength(all);
    int seen = 0;
    for (uint32_t i = 0; i < length; ++i)
    {
        ScriptingObjectPtr attribute = *Scripting::GetObjectArrayElementPtr(all, static_cast<int32_t>(i));
        if (attribute == nullptr || !Scripting::IsSubclassOf(Scripting::GetObjectClass(attribute), m_MatchClass))
            continue;
        if (seen++ == index)
            return attribute;
    }
    return SCRIPTING_NULL;
}

const char* ScriptingAttributeQueryIterator::InstanceField(int index, ScriptingFieldPtr field, int32_t size)
{
    if (field == nullptr)
        return nullptr;
    ScriptingObjectPtr instance = GetInstance(index);
    if (instance == nullptr)
        return nullptr;
    ScriptingClassPtr owner = Scripting::GetFieldClass(field);
    const ScriptingClassPtr instanceClass = Scripting::GetObjectClass(instance);
    if (owner != nullptr && !Scripting::IsSubclassOf(instanceClass, owner))
        return nullptr;
    const int32_t offset = Scripting::GetFieldOffset(field);
    if (offset < 0 || offset + size > Scripting::GetClassInstanceSize(instanceClass))
        return nullptr;
    return reinterpret_cast<const char*>(instance.Get()) + offset;
}

int32_t ScriptingAttributeQueryIterator::GetInt32Field(int index, ScriptingFieldPtr field)
{
    int32_t value = 0;
    if (const char* address = InstanceField(index, field, sizeof(int32_t)))
        std::memcpy(&value, address, sizeof(value));
    return value;
}

ScriptingObjectPtr ScriptingAttributeQueryIterator::GetObjectField(int index, ScriptingFieldPtr field)
{
    if (const char* address = InstanceField(index, field, sizeof(void*)))
        return *reinterpret_cast<const ScriptingObjectPtr*>(address);
    return SCRIPTING_NULL;
}
