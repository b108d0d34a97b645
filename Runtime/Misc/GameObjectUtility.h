#pragma once
// Engine-wide operations on game objects: adding components by class or by name under the
// requirement and refusal rules, deciding whether an object may be destroyed now and destroying
// it with every notification, creating game objects with a list of components, tag lookups,
// component searches through hierarchies, message broadcast, and the text forms of objects.
//
//   core::string error;
//   Component* light = AddComponent(*go, "TevraEngine.Light", &error);   // null, error says why
//   if (CanDestroyObject(go, false)) DestroyObjectHighLevel(go);
//   GameObject* player = CreateGameObject("Player", "Transform", "AudioSource", nullptr);
//
// Main thread only. Objects are produced and destroyed through the object tables, which take
// their own lock.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Component;
class GameObject;
class MessageData;
class MessageIdentifier;
class Object;
class Transform;
struct TypeRecord;

// --- What the scripting host answers about script components ---
// Installed by the scripting host; without it no class name resolves to a script and no
// component hosts one.
class IComponentScriptingSupport
{
public:
    virtual ~IComponentScriptingSupport() = default;

    // The engine class that hosts scripts as components (ScriptBehaviour).
    virtual const TypeRecord* GetScriptBehaviourType() = 0;
    // The script asset for a class name or a script class; null when there is none.
    virtual Object* FindScriptAssetForClassName(const char* className) = 0;
    virtual Object* FindScriptAssetForClass(ScriptingClassPtr scriptClass) = 0;
    virtual ScriptingClassPtr GetScriptClassOfAsset(Object* scriptAsset) = 0;
    // The asset's class name (the script's display name).
    virtual const char* GetScriptAssetClassName(Object* scriptAsset) = 0;
    // 0 usable; -1 not compiled yet; -3 file name differs from class name; -4 abstract;
    // -5 interface; -6 generic; anything else: not a behaviour script.
    virtual int ValidateScriptClass(Object* scriptAsset) = 0;
    // The class in the script class's ancestry that allows one instance per game object; null
    // when none does.
    virtual ScriptingClassPtr GetDisallowMultipleClass(ScriptingClassPtr scriptClass) = 0;
    // The script classes the script class declares as required components.
    virtual void GetRequiredClasses(ScriptingClassPtr scriptClass, dynamic_array<ScriptingClassPtr>& result) = 0;
    virtual const char* GetClassName(ScriptingClassPtr scriptClass) = 0;
    virtual const char* GetClassNamespace(ScriptingClassPtr scriptClass) = 0;
    // Namespace and name joined with ".".
    virtual core::string GetClassFullName(ScriptingClassPtr scriptClass) = 0;
    // True when scriptClass is base or derives from it.
    virtual bool IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr base) = 0;
    // The script class of an object that hosts a script; null when it has none.
    virtual ScriptingClassPtr GetScriptClassOfObject(Object& host) = 0;
    // The script-side class of an engine class; null when it has none.
    virtual ScriptingClassPtr GetScriptTypeOfEngineClass(const TypeRecord* type) = 0;
    // Attaches the script (by asset when there is one, else by class) to a new script component;
    // the script's own code may destroy the component meanwhile.
    virtual void AttachScript(Component& component, Object* scriptAsset, ScriptingClassPtr scriptClass) = 0;
    // Whether a script component is already marked as being destroyed.
    virtual bool IsBeingDestroyed(Component& component) = 0;
};
void SetComponentScriptingSupport(IComponentScriptingSupport* support);
IComponentScriptingSupport* GetComponentScriptingSupport();

// Whether objects of the class host a script.
bool HostsScript(const TypeRecord* type);

// --- Adding ---

struct ComponentToAdd
{
    const TypeRecord* type;
    ScriptingClassPtr scriptClass;
};
typedef dynamic_array<ComponentToAdd> ComponentsToAdd;

// By class name; a leading "TevraEngine." is dropped. A name that is no engine component class
// adds a script component when the scripting host knows a script of that name.
Component* AddComponent(GameObject& gameObject, const char* className, core::string* error = nullptr);
// Adds the class's missing requirements first, then the class; answers the component of the
// class (null, with the reason in error, when refused).
Component* AddComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass = nullptr,
                        core::string* error = nullptr);
// Decides what an addition needs, requirements before the components that need them.
bool FindComponentsToAdd(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass,
                         ComponentsToAdd& toAdd, ComponentsToAdd& pending, core::string* error);
bool CanAddComponent(const GameObject& gameObject, const TypeRecord* type);
Component* FindConflictingComponent(const GameObject& gameObject, const TypeRecord* type);
Component* ProduceAndAttachComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass,
                                     Object* scriptAsset, core::string* error);
// A new, detached, reset component of the class; null (with the reason) when it cannot be made.
Component* ProduceComponent(const TypeRecord* type, core::string* error);
// Used by the game object's repair after loading: produce, attach, reset, awake; no message.
Component* AddComponentForConsistency(GameObject& gameObject, const TypeRecord* type);

// --- Creating ---

// A new game object with the name, hide flags first, activated when asked, and the named
// components added in order (a failure is logged and the rest are still added). The names end
// with a null entry.
GameObject* CreateGameObjectWithHideFlags(const char* name, bool active, uint32_t hideFlags, const char* componentName,
                                          ...);
// A new active game object with the named components; the names end with a null entry.
GameObject* CreateGameObject(const core::string& name, const char* componentName, ...);
GameObject* CreateGameObject(const char* name, const char* componentName, ...);
// The transform of a game object, or of a component's owner; null otherwise.
Transform* GetTransformFromObject(Object* object);

// --- Destroying ---

// Whether the object may be destroyed now; a refusal is logged.
bool CanDestroyObject(Object* object, bool forced);
// Destroys a component or a whole game object hierarchy with every notification; other objects
// are destroyed directly.
void DestroyObjectHighLevel(Object* object);
// CanDestroyObject, then DestroyObjectHighLevel.
void DestroyObjectChecked(Object* object, bool forced = false);
// The script-side pre-check (hide-flag value 64 forbids destruction).
bool IsDestroyAllowedNow(Object* object);
// Whether the component may be removed from its game object (no other component depends on
// it); replacingTransformType names a transform class that takes its place, or null.
bool CanRemoveComponent(Component& component, const TypeRecord* replacingTransformType, core::string* error);
// Destroys the game objects of the loaded scenes, except persistent ones and those marked to be
// kept (hide-flag value 4).
void UnloadGameObjectsForSceneLoad();

// --- Queries ---

GameObject* FindGameObjectWithTag(uint32_t tag);
void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& result);
// The first enabled Camera on the game objects tagged "MainCamera".
Component* FindMainCamera();
Component* GetComponentOfTypeOrScript(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass);
// Components of the class in the game object and its descendants, depth-first in child order;
// inactive game objects only when asked.
void GetComponentsInHierarchy(GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                              dynamic_array<Component*>& result);
// The first component of the class on the game object or its ancestors.
Component* FindComponentInAncestors(GameObject& gameObject, const TypeRecord* type);
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data);

// An exception to raise on the script side: its class and message.
struct ScriptingExceptionInfo
{
    const char* classNamespace = nullptr; // null: no exception
    const char* className = nullptr;
    core::string message;
};
// The tag value of a name, -1 when the name is empty or undefined. The first form reports
// through a script exception, the second logs an error carrying the context object's ID.
int32_t TagFromName(const char* name, ScriptingExceptionInfo* exception);
int32_t TagFromName(const char* name, Object* context);

// "Name (TevraEngine.Class)", or "null".
core::string DescribeObject(Object* object);
// The names from the root down joined with "/", for a game object or a component; empty for
// other objects.
core::string GetHierarchyPath(Object* object);
// "Scene hierarchy path \"...\"", or empty when the path is empty.
core::string FormatSceneHierarchyPath(Object* object);
