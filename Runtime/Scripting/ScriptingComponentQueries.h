#pragma once
// Component searches with a script type: GetComponent, GetComponentInChildren, GetComponents and
// their relatives. The search type is a reflection type object; it stands for an engine class
// (its class carries the engine type), a script class (matched against the script instances of
// scripted behaviours) or an interface (matched against the script class of every component).
//
//   ScriptingGetComponentsArgs args;
//   args.gameObject = go; args.systemTypeInstance = type; args.firstOnly = true;
//   ScriptingExceptionPtr exception = SCRIPTING_NULL;
//   ScriptingObjectPtr found = Scripting::GetComponentsImplementation(args, &exception);
//
// Main thread.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

class Component;
class GameObject;
struct TypeRecord;

struct ScriptingGetComponentsArgs
{
    GameObject* gameObject = nullptr;
    ScriptingObjectPtr systemTypeInstance;
    ScriptingObjectPtr resultList; // a List<T> to fill, or null for a new array
    bool recursive = false;        // also the children (direction 0) or the parents (direction 1)
    bool firstOnly = false;
    bool includeInactive = false;
    int32_t direction = 0;
    bool useSearchTypeAsArrayReturnType = false; // else the array's element class is Component
    bool fastPath = false;                       // set by the fast path, not read
};

struct ComponentFilter
{
    enum Kind
    {
        kEngineType = 0,
        kScriptClass = 1,
        kInterface = 2,
    };
    Kind kind = kEngineType;
    const TypeRecord* type = nullptr;
    ScriptingClassPtr klass = nullptr;

    bool Matches(Component& component) const;
};

namespace Scripting
{
ComponentFilter MakeComponentFilter(ScriptingClassPtr klass);
// First only: the first match's wrapper or null. Collections: a new array, or null after the
// result list was filled. A null type (ArgumentException) and a child transform without a game
// object (InvalidOperationException) give null with *exception set.
ScriptingObjectPtr GetComponentsImplementation(const ScriptingGetComponentsArgs& args,
                                               ScriptingExceptionPtr* exception);
ScriptingObjectPtr GetComponentsImplementationOrRaise(const ScriptingGetComponentsArgs& args);
// The first component of the type straight from the component list when the type stands for an
// engine class; otherwise a first-only search whose exception is raised.
ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr systemTypeInstance);
} // namespace Scripting
