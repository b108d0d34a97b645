#pragma once
// A query for custom attributes on a script class: which attribute classes to look for, and
// whether to search the class (and, for inherited attributes, its bases) and its methods.
// The iterator walks the matches one by one and constructs the attribute objects of a match on
// first use.
//
//   ScriptingAttributeQuery query;
//   query.flags = ScriptingAttributeQuery::kSearchClasses;
//   query.AddAttribute(requireComponentClass);
//   ScriptingAttributeQueryIterator it(klass, query);
//   while (it.Next() != nullptr)
//       for (int i = 0; i < it.GetInstanceCount(); ++i)
//           Use(it.GetObjectField(i, typeField));
//
// Main thread only.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Attribute-target bits of the class library.
enum ScriptingAttributeTargets : int32_t
{
    kAttributeTargetClass = 0x4,
    kAttributeTargetStruct = 0x8,
    kAttributeTargetEnum = 0x10,
    kAttributeTargetConstructor = 0x20,
    kAttributeTargetMethod = 0x40,
    kAttributeTargetInterface = 0x400,
    kAttributeTargetAll = -1,
    kAttributeTargetTypes =
        kAttributeTargetClass | kAttributeTargetStruct | kAttributeTargetEnum | kAttributeTargetInterface,
    kAttributeTargetMethods = kAttributeTargetConstructor | kAttributeTargetMethod,
};

struct ScriptingAttributeUsage
{
    bool allowMultiple = false;
    bool inherited = true;
    int32_t validTargets = kAttributeTargetAll;
};

struct ScriptingAttributeQuery
{
    enum Flags : int32_t
    {
        kSearchClasses = 1 << 0,
        kSearchMethods = 1 << 1,
    };
    static constexpr int kMaxAttributes = 16;

    int32_t flags = 0;
    bool fromManager = false;
    // After a class's methods, continue with its parent's methods.
    bool walkParents = false;
    int32_t count = 0;
    ScriptingClassPtr attributes[kMaxAttributes] = {};
    ScriptingAttributeUsage usages[kMaxAttributes] = {};

    // Appends an attribute class with its usage: the AttributeUsageAttribute of the class or of
    // its nearest base that carries one; valid everywhere, inherited and single without one.
    // False (nothing added) for a null class or a full query.
    bool AddAttribute(ScriptingClassPtr attributeClass);
    // The usage that AddAttribute gives a class.
    static ScriptingAttributeUsage GetUsage(ScriptingClassPtr attributeClass);
};

class ScriptingAttributeQueryIterator
{
public:
    ScriptingAttributeQueryIterator(ScriptingClassPtr klass, const ScriptingAttributeQuery& query);
    ~ScriptingAttributeQueryIterator();
    ScriptingAttributeQueryIterator(const ScriptingAttributeQueryIterator&) = delete;
    ScriptingAttributeQueryIterator& operator=(const ScriptingAttributeQueryIterator&) = delete;

    // Moves to the next match: this iterator, or null once the walk is done.
    ScriptingAttributeQueryIterator* Next();

    // The current match: the attribute class found, the attribute info it was found in, and the
    // class that carries it (for a method, the method's class).
    bool HasMatch() const { return m_Found; }
    ScriptingClassPtr GetAttributeClass() const { return m_MatchClass; }
    ScriptingCustomAttrInfoPtr GetAttributeInfo() const { return m_MatchInfo; }
    ScriptingClassPtr GetOwnerClass() const { return m_MatchOwner; }
    // The flags the walk uses: the query's, without the searches none of its attributes targets.
    int32_t GetEffectiveFlags() const { return m_EffectiveFlags; }

    // The attribute objects of the match that are (or derive from) the attribute class.
    int GetInstanceCount();
    ScriptingObjectPtr GetInstance(int index);
    // A field of the index-th instance; 0 or null for a null field, a missing instance or a field
    // of another class.
    int32_t GetInt32Field(int index, ScriptingFieldPtr field);
    ScriptingObjectPtr GetObjectField(int index, ScriptingFieldPtr field);

private:
    enum State
    {
        kStateClassStep,
        kStateInheritedClassScan,
        kStatePlainClassScan,
        kStateMethodStart,
        kStateMethodStep,
        kStateInheritedMethodScan,
        kStatePlainMethodScan,
        kStateDone,
    };

    bool TargetsTypes(int index) const;
    bool TargetsMethods(int index) const;
    ScriptingCustomAttrInfoPtr Fetch(ScriptingClassPtr klass);
    void Match(ScriptingClassPtr attributeClass, ScriptingCustomAttrInfoPtr info, ScriptingClassPtr owner);
    void ReleaseMatch();
    void EnsureInstances();
    const char* InstanceField(int index, ScriptingFieldPtr field, int32_t size);

    bool m_Found = false;
    ScriptingClassPtr m_MatchClass = nullptr;
    ScriptingCustomAttrInfoPtr m_MatchInfo = nullptr;
    ScriptingClassPtr m_MatchOwner = nullptr;
    ScriptingGCHandle m_Instances;
    int m_InstanceCount = -1; // -1 until the instances are made

    ScriptingClassPtr m_Class;
    int m_AttributeIndex = 0;
    State m_State = kStateClassStep;
    ScriptingClassPtr m_MethodClass = nullptr;
    void* m_MethodIterator = nullptr;
    const ScriptingAttributeQuery& m_Query;
    int32_t m_EffectiveFlags = 0;
    ScriptingCustomAttrInfoPtr m_ClassInfo = nullptr;
    ScriptingMethodPtr m_Method = nullptr;
    ScriptingCustomAttrInfoPtr m_MethodInfo = nullptr;
    dynamic_array<ScriptingCustomAttrInfoPtr> m_FetchedInfos;
};
