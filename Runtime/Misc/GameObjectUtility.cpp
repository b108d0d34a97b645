/*
 * Adds, creates, destroys and looks up game objects and their components. Adding has two phases:
 * FindComponentsToAdd checks the request and expands its requirements into an ordered list, then
 * ProduceAndAttachComponent creates the entries in that order, so a requirement is made before the
 * component that needs it. Destroying is split too: CanDestroyObject decides and logs, and
 * DestroyObjectHighLevel carries it out without asking. Callbacks may destroy the very object
 * being worked on, so these paths keep its instance ID beside the pointer and call IsAlive before
 * going on. The scripting support pointer is the state the functions share; while it is null the
 * script steps are skipped.
 */
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectLoader.h"
#include <cstdarg>
#include <cstring>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Threads/PlatformTime.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Not owned here: it is set through SetComponentScriptingSupport and never deleted. Helpers used
// by FindScriptComponentsToAdd dereference it without a test, because FindComponentsToAdd takes
// that path only while it is set.
IComponentScriptingSupport* s_ScriptingSupport = nullptr;

const char* const kDestroyedMultipleTimes =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kGameObjectInActivation = "Cannot destroy GameObject while it is being activated or deactivated.";

// The attribute has the compiler check the arguments against the format string: parameter 2 is the
// format and the variadic arguments start at 3.
void AppendError(core::string* error, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendError(core::string* error, const char* format, ...)
{
    // A null string means the caller does not want the reason, so nothing is formatted.
    if (error == nullptr)
        return;
    va_list args;
    va_start(args, format);
    const core::string text = FormatStringVA(format, args);
    va_end(args);
    // Appending keeps whatever text the caller's string already holds in front of the new message.
    error->append(text);
}

// Looks the ID up in the object table and compares addresses. The object is never dereferenced, so
// a pointer to something already deleted may be passed in; the ID therefore has to be read while
// the object still exists. ID 0 counts as not alive.
bool IsAlive(const Object* object, int32_t instanceID)
{
    return instanceID != 0 && Object::IDToPointer(instanceID) == object;
}

// The scripting host's own answer wins; without a host the type is looked up by class ID.
// FindScriptComponentsToAdd tests the result for null before using it.
const TypeRecord* ScriptBehaviourType()
{
    if (s_ScriptingSupport != nullptr)
        return s_ScriptingSupport->GetScriptBehaviourType();
    return TypeManager::Get().FindTypeByClassID(kClassIDScriptBehaviour);
}

// The script class a component hosts; null without scripting support or script.
ScriptingClassPtr ScriptClassOf(Component& component)
{
    // The host is asked only about components whose type can carry a script, so a plain engine
    // component gives null here even with scripting support set.
    if (s_ScriptingSupport == nullptr || !HostsScript(component.GetType()))
        return nullptr;
    return s_ScriptingSupport->GetScriptClassOfObject(component);
}

// The script-side class an addition entry stands for: its script class, else its engine
// class's script type.
ScriptingClassPtr ScriptTypeOfEntry(const ComponentToAdd& entry)
{
    if (entry.scriptClass != nullptr)
        return entry.scriptClass;
    return s_ScriptingSupport->GetScriptTypeOfEngineClass(entry.type);
}

// True when the component is, on the script side, scriptClass or something derived from it. This
// decides whether a component already on the game object meets a script's requirement.
bool ScriptComponentMatchesClass(Component& component, ScriptingClassPtr scriptClass)
{
    ScriptingClassPtr own = ScriptClassOf(component);
    // An engine component has no script class of its own, so the script type that stands for its
    // engine class is compared instead. That lets a script require an engine component by its
    // script-side name.
    if (own == nullptr)
        own = s_ScriptingSupport->GetScriptTypeOfEngineClass(component.GetType());
    return own != nullptr && s_ScriptingSupport->IsSubclassOf(own, scriptClass);
}

// A concrete requirement passes at once. An abstract one cannot be created and the choice among
// its derived types is the user's, so the add is refused with a message naming the candidates.
bool CanAddRequiredComponent(GameObject& gameObject, const TypeRecord* required, core::string* error)
{
    if (!required->isAbstract)
        return true;
    dynamic_array<const TypeRecord*> derived(kMemTempAlloc);
    TypeManager::Get().FindAllDerivedTypes(required, derived, true);
    core::string names(kMemTempAlloc);
    for (size_t i = 0; i < derived.size(); ++i)
    {
        // Each name is quoted here and not in the format below: derived types BoxCollider and
        // SphereCollider give 'BoxCollider' or 'SphereCollider'.
        if (i != 0)
            names.append(" or ");
        names.append("'");
        names.append(derived[i]->className);
        names.append("'");
    }
    AppendError(error, "Adding component failed. Add required component of type %s to the game object '%s' first.",
                names.c_str(), gameObject.GetName());
    return false;
}

// True only when validation returns 0; each other outcome appends a reason that names the script.
// Needs scripting support to be set.
bool CheckScriptClassForAddComponent(Object* scriptAsset, core::string* error)
{
    if (scriptAsset == nullptr)
    {
        AppendError(error, "Can't add script behaviour because the script couldn't be found.");
        return false;
    }
    const char* name = s_ScriptingSupport->GetScriptAssetClassName(scriptAsset);
    switch (s_ScriptingSupport->ValidateScriptClass(scriptAsset))
    {
        case 0: return true;
        case -3:
            AppendError(error,
                        "Can't add script behaviour %s. The scripts file name does not match the name of the class "
                        "defined in the script!",
                        name);
            return false;
        case -6:
            AppendError(error, "Can't add script behaviour %s. Generic ScriptBehaviours are not supported!", name);
            return false;
        case -5:
            AppendError(error, "Can't add script behaviour %s. The script can't be an interface!", name);
            return false;
        case -4:
            AppendError(error, "Can't add script behaviour %s. The script class can't be abstract!", name);
            return false;
        case -1:
            AppendError(error,
                        "Script %s has not finished compilation yet. Please wait until compilation of the script has "
                        "finished and try again.",
                        name);
            return false;
        // Any code without a case of its own ends here as well and is reported as a wrong base
        // class.
        default:
            AppendError(error, "Can't add script behaviour %s. The script needs to derive from ScriptBehaviour!", name);
            return false;
    }
}

// The script requirements of a script component being added (step of FindComponentsToAdd).
bool FindScriptComponentsToAdd(GameObject& gameObject, ScriptingClassPtr scriptClass, ComponentsToAdd& toAdd,
                               ComponentsToAdd& pending, core::string* error)
{
    IComponentScriptingSupport& scripting = *s_ScriptingSupport;
    Object* scriptAsset = scripting.FindScriptAssetForClass(scriptClass);
    // Only a script asset that was found is validated. A class without an asset is not refused
    // here; its messages show <NULL> as the script name.
    if (scriptAsset != nullptr && !CheckScriptClassForAddComponent(scriptAsset, error))
        return false;
    const char* scriptName = scriptAsset != nullptr ? scripting.GetScriptAssetClassName(scriptAsset) : "<NULL>";

    // The class returned is the one that limits the game object to a single instance, and it may
    // be a base of scriptClass. Any attached script that is that class or derives from it then
    // blocks the add, even if it is a different class from the one being added.
    if (ScriptingClassPtr single = scripting.GetDisallowMultipleClass(scriptClass))
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentAtIndex(i);
            if (component == nullptr)
                continue;
            ScriptingClassPtr existing = ScriptClassOf(*component);
            if (existing == nullptr || !scripting.IsSubclassOf(existing, single))
                continue;
            // When the attached script is the limiting class itself, naming it is enough. When it
            // is only derived from that class, the second sentence names the shared class, since
            // the conflict would otherwise be hard to understand.
            if (existing == single)
                AppendError(error, "Can't add '%s' to %s because a '%s' is already added to the game object!",
                            scriptName, gameObject.GetName(), scripting.GetClassName(existing));
            else
                AppendError(error,
                            "Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject "
                            "can only contain one '%s' component.",
                            scriptName, gameObject.GetName(), scripting.GetClassName(existing),
                            scripting.GetClassName(single));
            return false;
        }
    }

    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    scripting.GetRequiredClasses(scriptClass, required);
    for (ScriptingClassPtr requiredClass : required)
    {
        if (requiredClass == nullptr)
            continue;
        // A requirement can be met by a component already planned or by one already attached. The
        // planned list includes the component being added and those that led to it, so two scripts
        // requiring each other stop here instead of recursing without end.
        bool satisfied = false;
        for (const ComponentToAdd& entry : pending)
        {
            ScriptingClassPtr entryClass = ScriptTypeOfEntry(entry);
            if (entryClass != nullptr && scripting.IsSubclassOf(entryClass, requiredClass))
            {
                satisfied = true;
                break;
            }
        }
        for (int i = 0; !satisfied && i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentAtIndex(i);
            satisfied = component != nullptr && ScriptComponentMatchesClass(*component, requiredClass);
        }
        if (satisfied)
            continue;

        const char* requiredNamespace = scripting.GetClassNamespace(requiredClass);
        // The comparisons below need a string, so a class without a namespace is given an empty
        // one.
        if (requiredNamespace == nullptr)
            requiredNamespace = "";
        const TypeRecord* engineType = nullptr;
        // Accepts the engine namespace itself or one nested in it, ignoring case. The dot in the
        // second test matters: TevraEngine.UI matches, TevraEngineExtra does not.
        if (StrICmp(requiredNamespace, "TevraEngine") == 0 ||
            BeginsWithCaseInsensitive(requiredNamespace, "TevraEngine."))
        {
            engineType = TypeManager::Get().FindTypeByName(scripting.GetClassName(requiredClass), false);
            // An engine type that is not a component cannot be added, so it is dropped and the
            // class gets its chance as a script below.
            if (engineType != nullptr && !engineType->IsDerivedFrom(TypeOf<Component>()))
                engineType = nullptr;
        }
        if (engineType != nullptr)
        {
            // An engine component is planned with a null script class. The recursion applies the
            // same checks to it and brings in its own requirements; one failure anywhere abandons
            // the whole add.
            if (!CanAddRequiredComponent(gameObject, engineType, error) ||
                !FindComponentsToAdd(gameObject, engineType, nullptr, toAdd, pending, error))
                return false;
            continue;
        }
        // A required class that is neither an engine component nor backed by a script asset is
        // passed over, and the add goes on without it.
        if (scripting.FindScriptAssetForClass(requiredClass) == nullptr)
            continue;
        // A required script is planned as the script host type together with its class; the class
        // is what tells one script entry from another.
        const TypeRecord* hostType = ScriptBehaviourType();
        if (hostType == nullptr || !CanAddRequiredComponent(gameObject, hostType, error) ||
            !FindComponentsToAdd(gameObject, hostType, requiredClass, toAdd, pending, error))
            return false;
    }
    return true;
}

// Adds the named components in order; a failure is logged with its reason.
void AddNamedComponents(GameObject& gameObject, const char* first, va_list names)
{
    const int32_t instanceID = gameObject.GetInstanceID();
    // The name list must end with a null pointer, since nothing else stops va_arg. A null first
    // name adds no components.
    for (const char* name = first; name != nullptr; name = va_arg(names, const char*))
    {
        // Adding the previous component may have run script code that destroyed the game object.
        // The remaining names are then dropped.
        if (!IsAlive(&gameObject, instanceID))
            return;
        // A new string for each name keeps one component's failure text out of the next one's log
        // entry.
        core::string error(kMemTempAlloc);
        if (AddComponent(gameObject, name, &error) == nullptr)
            TEVRA_LOG_ERROR_OBJECT(instanceID, "%s", error.c_str());
    }
}

// Registers, resets, names and awakens the object before activating it. No components exist yet at
// that point, so those named by the creating functions are added to an object that is already
// active when active is true. Hide flags are written only when setHideFlags is true.
GameObject* NewGameObject(const char* name, bool active, bool setHideFlags, uint32_t hideFlags)
{
    GameObject* gameObject = NewObjectUnregistered<GameObject>(kMemBaseObject);
    Object::AllocateInstanceIDAndRegister(gameObject);
    if (setHideFlags)
        gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(kAwakeFromLoadFromCode);
    if (active)
        gameObject->Activate();
    return gameObject;
}

// --- Destruction of hierarchies ---

GameObject* GameObjectOf(Transform* transform)
{
    return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
}

// Root first: marks every game object that is not in activation as being destroyed and
// counts it with its components; one in activation is skipped with its subtree.
void MarkHierarchyForDestruction(GameObject& gameObject, uint32_t& count)
{
    // A game object in the middle of activation is left unmarked and uncounted, and its children
    // are not visited.
    if (gameObject.IsActivating())
    {
        TEVRA_LOG_ERROR_OBJECT(gameObject.GetInstanceID(), "%s", kGameObjectInActivation);
        return;
    }
    gameObject.WillDestroyGameObject();
    // The total sizes the pointer list and the first batch. A root with 3 components and two
    // children with 2 each gives 4 + 3 + 3 = 10. Empty component slots are counted here but
    // skipped when collecting, so fewer objects may be gathered than counted.
    count += 1 + static_cast<uint32_t>(gameObject.GetComponentCount());
    if (Transform* transform = gameObject.QueryTransform())
    {
        Transform::TransformComList& children = transform->GetChildrenInternal();
        for (size_t i = 0; i < children.size(); ++i)
        {
            if (GameObject* child = GameObjectOf(children[i]))
                MarkHierarchyForDestruction(*child, count);
        }
    }
}

// The batch is taken by reference because a full one is replaced here; the caller must commit
// whatever batch it holds at the end.
void AddToBatch(BatchDelete& batch, Object* object)
{
    // A persistent object is first released from persistence through the object loader, when there
    // is one, and only then queued for deletion.
    if (object->IsPersistent())
    {
        if (IObjectLoader* loader = GetObjectLoader())
            loader->MakeObjectNotPersistent(object->GetInstanceID(), 1);
    }
    // Commits a full batch and starts another, so the write below stays inside the reserved count
    // however large the hierarchy is.
    if (batch.objectCount == batch.reservedObjectCount)
    {
        CommitBatchDelete(batch);
        batch = CreateBatchDelete(BatchDelete::kMaxObjectCount);
    }
    batch.objects[batch.objectCount++] = object;
}

// Children first: components in list order, then the game object itself. The objects are
// collected before any batch is committed: committing takes them out of their game objects'
// and parents' lists.
void CollectHierarchyForDeletion(GameObject& gameObject, dynamic_array<Object*>& objects)
{
    // The same test as in MarkHierarchyForDestruction, so a subtree passed over when marking is
    // not collected either.
    if (gameObject.IsActivating())
    {
        TEVRA_LOG_ERROR_OBJECT(gameObject.GetInstanceID(), "%s", kGameObjectInActivation);
        return;
    }
    if (Transform* transform = gameObject.QueryTransform())
    {
        Transform::TransformComList& children = transform->GetChildrenInternal();
        for (size_t i = 0; i < children.size(); ++i)
        {
            if (GameObject* child = GameObjectOf(children[i]))
                CollectHierarchyForDeletion(*child, objects);
        }
    }
    // The children were collected above, so the order is bottom-up: root R with component T and
    // child C with component U gives U, C, T, R.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (Component* component = gameObject.GetComponentAtIndex(i))
            objects.push_back(component);
    }
    objects.push_back(&gameObject);
}

// Deactivates, marks, detaches, collects and deletes, in that order. Deactivation comes first so
// that its callbacks meet a hierarchy that is still whole. Makes no permission checks; those
// belong to CanDestroyObject.
void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    const int32_t instanceID = gameObject.GetInstanceID();
    gameObject.Deactivate(kWillDestroyGameObjectDeactivate);
    // A deactivation callback may already have destroyed the game object; touching it after that
    // would use freed memory.
    if (!IsAlive(&gameObject, instanceID))
        return;

    uint32_t count = 0;
    MarkHierarchyForDestruction(gameObject, count);

    // A scene root leaves its scene's root list before the hierarchy goes, even when nothing of
    // it can be destroyed now.
    if (Transform* transform = gameObject.QueryTransform())
    {
        if (transform->IsSceneRoot())
            RemoveFromSceneRoots(*transform);
        transform->RemoveFromHierarchy();
    }

    // The root adds at least 1 for itself, so zero means the root was in activation and was
    // skipped with everything below it.
    if (count == 0)
        return;
    dynamic_array<Object*> objects(kMemTempAlloc);
    objects.reserve(count);
    CollectHierarchyForDeletion(gameObject, objects);
    BatchDelete batch = CreateBatchDelete(count);
    // The list is complete before the first commit, because AddToBatch may commit in the middle of
    // this loop and so change the hierarchy the list was gathered from.
    for (Object* object : objects)
        AddToBatch(batch, object);
    CommitBatchDelete(batch);
}

// Takes the component through deactivation, its destroy notice, removal from the owner's list and
// deletion. The notices can run code that destroys the component itself, hence the test after each
// step.
void DestroyComponentHighLevel(Component& component)
{
    const int32_t instanceID = component.GetInstanceID();
    GameObject* owner = component.GetGameObjectPtr();
    // Without an owner there is no activation state to leave and no component list to be taken out
    // of; only the notice and the deletion remain.
    if (owner == nullptr)
    {
        component.WillDestroyComponent();
        if (IsAlive(&component, instanceID))
            DestroySingleObject(&component);
        return;
    }
    if (owner->IsActive())
    {
        component.Deactivate(kWillDestroySingleComponentDeactivate);
        if (!IsAlive(&component, instanceID))
            return;
    }
    component.WillDestroyComponent();
    if (!IsAlive(&component, instanceID))
        return;
    // Read again because the callbacks above may have changed the owner; the pointer fetched at
    // the start may be out of date.
    owner = component.GetGameObjectPtr();
    const int index = owner != nullptr ? owner->GetComponentIndex(&component) : -1;
    // A component its owner does not list is logged, and it is still destroyed below.
    if (index == -1)
        TEVRA_LOG_ERROR_OBJECT(instanceID, "Component Removing internal failure");
    else
        owner->RemoveComponentAtIndex(index);
    if (IsAlive(&component, instanceID))
        DestroySingleObject(&component);
}

// Walks depth first, a game object's own components before those of its children, and appends to
// result without clearing it. With includeInactive false, an inactive game object ends the walk
// for its whole subtree.
void CollectComponentsInHierarchy(GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                                  dynamic_array<Component*>& result)
{
    if (!includeInactive && !gameObject.IsActive())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const ComponentPair& pair = gameObject.GetComponentPairAtIndex(i);
        // A type and its descendants occupy consecutive runtime indices, so one subtraction and
        // one comparison replace a walk up the base classes. With index 40 and a descendantCount
        // of 5, which includes the type itself, 43 passes (3 < 5) and 45 does not (5 < 5). An
        // index below 40 is rejected only because the unsigned difference wraps to a large value.
        if (pair.component != nullptr && pair.typeIndex - type->runtimeTypeIndex < type->descendantCount)
            result.push_back(pair.component);
    }
    if (Transform* transform = gameObject.QueryTransform())
    {
        for (int i = 0; i < transform->GetChildCount(); ++i)
        {
            if (GameObject* child = GameObjectOf(transform->GetChild(i)))
                CollectComponentsInHierarchy(*child, includeInactive, type, result);
        }
    }
}
} // namespace

// --- Scripting support ---

void SetComponentScriptingSupport(IComponentScriptingSupport* support)
{
    // Stores the pointer only, so the support object must outlive its use here. Null turns the
    // script steps off.
    s_ScriptingSupport = support;
}

IComponentScriptingSupport* GetComponentScriptingSupport()
{
    return s_ScriptingSupport;
}

// Answers from the type alone, with or without a scripting host, which is why callers that go on
// to use the host test the pointer as well.
bool HostsScript(const TypeRecord* type)
{
    return IsManagedObjectHostType(type);
}

// --- Adding ---

Component* AddComponent(GameObject& gameObject, const char* className, core::string* error)
{
    // Null is replaced so that strncmp and the lookups below always receive a string.
    if (className == nullptr)
        className = "";
    // The prefix is 12 characters long, dot included: TevraEngine.Camera is looked up as Camera.
    // Unlike the namespace test for script requirements, this one is case-sensitive.
    if (strncmp(className, "TevraEngine.", 12) == 0)
        className += 12;
    const TypeRecord* type = TypeManager::Get().FindTypeByName(className, false);
    if (type != nullptr && type->IsDerivedFrom(TypeOf<Component>()))
        return AddComponent(gameObject, type, nullptr, error);
    // Scripts are tried only after engine components, so when a script and an engine component
    // share a name, the engine component is added.
    if (s_ScriptingSupport != nullptr)
    {
        if (Object* scriptAsset = s_ScriptingSupport->FindScriptAssetForClassName(className))
            return AddComponent(gameObject, ScriptBehaviourType(),
                                s_ScriptingSupport->GetScriptClassOfAsset(scriptAsset), error);
    }
    // Both lookups failed; the message tells an engine class that is not a component apart from a
    // name that is unknown.
    if (type != nullptr)
        AppendError(error, "Can't add component because '%s' is not derived from Component.", className);
    else
        AppendError(error, "Can't add component because class '%s' doesn't exist!", className);
    return nullptr;
}

// Plans everything before attaching anything, so a refused request leaves the game object
// unchanged. If A requires B and B requires C, pending grows as A, B, C while toAdd becomes C, B,
// A. Components are then created in toAdd's order.
Component* AddComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass,
                        core::string* error)
{
    ComponentsToAdd toAdd(kMemTempAlloc);
    ComponentsToAdd pending(kMemTempAlloc);
    if (!FindComponentsToAdd(gameObject, type, scriptClass, toAdd, pending, error) || toAdd.empty())
        return nullptr;

    const int32_t gameObjectID = gameObject.GetInstanceID();
    // Each pass overwrites this. The requested component is the last entry, so its outcome is what
    // the caller receives.
    Component* result = nullptr;
    for (const ComponentToAdd& entry : toAdd)
    {
        // A script's own code may have destroyed the game object meanwhile.
        if (!IsAlive(&gameObject, gameObjectID))
            return nullptr;
        // Stays null for engine components; entries carry only the script class, so the asset is
        // looked up again here.
        Object* scriptAsset = nullptr;
        if (entry.scriptClass != nullptr && s_ScriptingSupport != nullptr)
            scriptAsset = s_ScriptingSupport->FindScriptAssetForClass(entry.scriptClass);
        result = ProduceAndAttachComponent(gameObject, entry.type, entry.scriptClass, scriptAsset, error);
    }
    return result;
}

// Plans one component and, recursively, what it requires, without changing the game object.
// Pending records a component as soon as it is accepted and serves the checks; toAdd records it
// once its requirements are in and gives the creation order. After a false return both lists may
// be partly filled and should be discarded.
bool FindComponentsToAdd(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass,
                         ComponentsToAdd& toAdd, ComponentsToAdd& pending, core::string* error)
{
    if (gameObject.IsDestroying())
    {
        AppendError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (type == nullptr || !type->IsDerivedFrom(TypeOf<Component>()))
    {
        AppendError(error, "Can't add component because '%s' is not derived from Component.",
                    type != nullptr ? type->className : "<null>");
        return false;
    }
    if (Component* conflicting = FindConflictingComponent(gameObject, type))
    {
        AppendError(error,
                    "Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                    type->className, gameObject.GetName(), conflicting->GetClassName());
        return false;
    }
    // Components in the plan are not on the game object yet, so the check above cannot see them.
    // This compares the new type's conflict list with each planned entry.
    if (!pending.empty())
    {
        const ComponentTypeList& conflicts = GetConflictingComponents(type);
        for (const ComponentToAdd& entry : pending)
        {
            for (const TypeRecord* conflict : conflicts)
            {
                if (entry.type->IsDerivedFrom(conflict))
                {
                    AppendError(error,
                                "Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                type->className, gameObject.GetName(), conflict->className);
                    return false;
                }
            }
        }
    }
    // The type is known to be a component and to have no conflict with the attached ones by now,
    // so a refusal here means a duplicate of a type that allows only one instance.
    if (!CanAddComponent(gameObject, type))
    {
        AppendError(error,
                    "Can't add component '%s' to %s because such a component is already added to the game object!",
                    type->className, gameObject.GetName());
        return false;
    }
    if (type->isAbstract)
    {
        AppendError(error,
                    "Cannot add component of type '%s' because it is abstract. Add component of type that is derived "
                    "from '%s' instead.",
                    type->className, type->className);
        return false;
    }

    // Recorded before the requirements are followed. If A requires B and B requires A, the second
    // visit finds A pending and stops; without this the recursion would not end.
    pending.push_back(ComponentToAdd{type, scriptClass});

    // Copied: the recursion below may rebuild the requirement tables' storage.
    const ComponentTypeList& requiredList = GetRequiredComponents(type);
    dynamic_array<const TypeRecord*> required(kMemTempAlloc);
    required.assign(requiredList.begin(), requiredList.end());
    for (const TypeRecord* requiredType : required)
    {
        if (gameObject.QueryComponentByType(requiredType) != nullptr)
            continue;
        bool isPending = false;
        // A planned component of a derived type counts too: a pending BoxCollider meets a
        // requirement for Collider.
        for (const ComponentToAdd& entry : pending)
            isPending = isPending || entry.type->IsDerivedFrom(requiredType);
        if (isPending)
            continue;
        if (!CanAddRequiredComponent(gameObject, requiredType, error) ||
            !FindComponentsToAdd(gameObject, requiredType, nullptr, toAdd, pending, error))
            return false;
    }

    // The host type's engine requirements are already planned at this point; these are the ones
    // declared by the script class itself, so an entry without a class has none.
    if (HostsScript(type) && s_ScriptingSupport != nullptr && scriptClass != nullptr)
    {
        if (!FindScriptComponentsToAdd(gameObject, scriptClass, toAdd, pending, error))
            return false;
    }

    // Added only after its requirements, which puts them ahead of it in the creation order.
    toAdd.push_back(ComponentToAdd{type, scriptClass});
    return true;
}

// Covers duplicates and conflicts only. Abstract types, missing requirements and a game object
// being destroyed are caught in FindComponentsToAdd, so true here does not promise that
// AddComponent succeeds.
bool CanAddComponent(const GameObject& gameObject, const TypeRecord* type)
{
    if (type == nullptr)
        return false;
    if (gameObject.QueryComponentByType(type) != nullptr && !AllowsMultipleInstances(type))
        return false;
    return FindConflictingComponent(gameObject, type) == nullptr;
}

// Returns the first attached component, in list order, that belongs to a type on the conflict list
// of type. The lists of the attached components themselves are not consulted.
Component* FindConflictingComponent(const GameObject& gameObject, const TypeRecord* type)
{
    const ComponentTypeList& conflicts = GetConflictingComponents(type);
    if (conflicts.empty())
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const ComponentPair& pair = gameObject.GetComponentPairAtIndex(i);
        for (const TypeRecord* conflict : conflicts)
        {
            if (pair.component != nullptr && pair.typeIndex - conflict->runtimeTypeIndex < conflict->descendantCount)
                return pair.component;
        }
    }
    return nullptr;
}

// Creates a component that belongs to no game object yet and resets it once. Callers attach it
// themselves and, except when it replaces a transform, reset it again in place.
Component* ProduceComponent(const TypeRecord* type, core::string* error)
{
    Object* object = type != nullptr
                         ? Object::CreateByType(TypeOf<Component>(), type, 0, kMemBaseObject, kCreateObjectDefault)
                         : nullptr;
    if (object == nullptr)
    {
        AppendError(error, "Failure to create component of type '%s' (0x%08X)",
                    type != nullptr ? type->className : "<null>",
                    type != nullptr ? static_cast<uint32_t>(type->persistentTypeID) : 0u);
        return nullptr;
    }
    object->Reset();
    return static_cast<Component*>(object);
}

// Creates one planned component and takes it through attaching, reset, the added message and
// awakening. Returns null if creation fails or if any of those steps destroys the component.
// Requirements and conflicts are not examined here; FindComponentsToAdd has done that.
Component* ProduceAndAttachComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass,
                                     Object* scriptAsset, core::string* error)
{
    // Refuses a second component of exactly the Transform type. A derived transform gets past this
    // and takes the place of the existing one below.
    if (type == TypeOf<Transform>() && gameObject.QueryComponentByExactType(type) != nullptr)
    {
        AppendError(error, "Can't add a %s component because one is already added.", type->className);
        return nullptr;
    }
    Component* component = ProduceComponent(type, error);
    if (component == nullptr)
        return nullptr;
    const int32_t instanceID = component->GetInstanceID();

    if (component->Is<Transform>())
    {
        Transform* transform = static_cast<Transform*>(component);
        if (gameObject.QueryTransform() != nullptr)
        {
            // The new transform replaces the old one in the game object, which therefore never
            // holds two, and is told so through OnTransformReplaced instead of being reset again.
            gameObject.ReplaceTransformComponent(transform);
            transform->OnTransformReplaced();
        }
        else
        {
            // A first transform goes to the front of the component list, ahead of any component
            // added before it.
            gameObject.InsertTransformAtFront(transform);
            transform->Reset();
            transform->ResetFromContext();
        }
    }
    else
    {
        gameObject.AddComponentInternal(component);
        if (HostsScript(type) && s_ScriptingSupport != nullptr)
        {
            // The component is already in the game object's list when its script is attached.
            // Attaching may run script code, so its survival is checked before the reset.
            s_ScriptingSupport->AttachScript(*component, scriptAsset, scriptClass);
            if (!IsAlive(component, instanceID))
                return nullptr;
        }
        // The reset in ProduceComponent ran before there was a game object; this one, and
        // ResetFromContext after it, run with the owner in place.
        component->Reset();
        component->ResetFromContext();
    }
    if (!IsAlive(component, instanceID))
        return nullptr;

    // Sent while the component is attached and reset but before it awakens. A receiver may destroy
    // it, so it is checked again afterwards.
    MessageData data;
    data.SetObject(component, TypeOf<Component>());
    gameObject.SendMessageAny(kOnDidAddComponent, data);
    if (!IsAlive(component, instanceID))
        return nullptr;
    component->AwakeFromLoad(kAwakeFromLoadFromCode);
    // Awakening can destroy the component as well; the caller then gets null instead of a dangling
    // pointer.
    return IsAlive(component, instanceID) ? component : nullptr;
}

// Attaches a component with no checks for duplicates, conflicts or requirements, no script, no
// added message and no reason on failure. The caller has to know that the type fits. A transform
// does not belong here, as it would miss the front insertion done by ProduceAndAttachComponent.
Component* AddComponentForConsistency(GameObject& gameObject, const TypeRecord* type)
{
    Component* component = ProduceComponent(type, nullptr);
    if (component == nullptr)
        return nullptr;
    gameObject.AddComponentInternal(component);
    component->Reset();
    component->ResetFromContext();
    component->AwakeFromLoad(kAwakeFromLoadFromCode);
    return component;
}

// --- Creating ---

GameObject* CreateGameObjectWithHideFlags(const char* name, bool active, uint32_t hideFlags, const char* componentName,
                                          ...)
{
    // The flags are written even when they are 0, unlike in the two CreateGameObject forms, which
    // leave them alone.
    GameObject* gameObject = NewGameObject(name, active, true, hideFlags);
    va_list names;
    va_start(names, componentName);
    AddNamedComponents(*gameObject, componentName, names);
    va_end(names);
    return gameObject;
}

// Creates the object active. The component names must end with a null pointer; pass null as
// componentName for none. A component that cannot be added is logged, and the game object is still
// returned.
GameObject* CreateGameObject(const core::string& name, const char* componentName, ...)
{
    GameObject* gameObject = NewGameObject(name.c_str(), true, false, 0);
    va_list names;
    va_start(names, componentName);
    AddNamedComponents(*gameObject, componentName, names);
    va_end(names);
    return gameObject;
}

GameObject* CreateGameObject(const char* name, const char* componentName, ...)
{
    GameObject* gameObject = NewGameObject(name, true, false, 0);
    va_list names;
    va_start(names, componentName);
    AddNamedComponents(*gameObject, componentName, names);
    va_end(names);
    return gameObject;
}

// Any component leads to its owner's transform, and a Transform passed in takes the same route.
// The result is null for a component without an owner and for objects that are neither components
// nor game objects.
Transform* GetTransformFromObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->Is<Component>())
    {
        GameObject* owner = static_cast<Component*>(object)->GetGameObjectPtr();
        return owner != nullptr ? owner->QueryTransform() : nullptr;
    }
    if (object->Is<GameObject>())
        return static_cast<GameObject*>(object)->QueryTransform();
    return nullptr;
}

// --- Destroying ---

bool CanDestroyObject(Object* object, bool forced)
{
    // Null is allowed because DestroyObjectHighLevel ignores it.
    if (object == nullptr)
        return true;
    const bool immediateForbidden = (GetDestroyImmediateForbidden() & kDestroyImmediateForbidden) != 0;

    if (object->Is<Component>())
    {
        Component& component = *static_cast<Component*>(object);
        // Asked before the owner is looked at, so it also covers a script component that has no
        // game object.
        if (HostsScript(component.GetType()) && s_ScriptingSupport != nullptr &&
            s_ScriptingSupport->IsBeingDestroyed(component))
        {
            TEVRA_LOG_ERROR_OBJECT(component.GetInstanceID(), "%s", kDestroyedMultipleTimes);
            return false;
        }
        GameObject* owner = component.GetGameObjectPtr();
        // The remaining checks concern the owner's state and the components beside this one, so a
        // component without an owner passes.
        if (owner == nullptr)
            return true;
        const int32_t ownerID = owner->GetInstanceID();
        if (immediateForbidden)
        {
            TEVRA_LOG_ERROR_OBJECT(ownerID,
                                   "Destroying components immediately is not permitted during physics trigger/contact, "
                                   "animation event callbacks or OnValidate. You must use Destroy instead.");
            return false;
        }
        if (owner->IsDestroying())
        {
            TEVRA_LOG_ERROR_OBJECT(ownerID, "%s", kDestroyedMultipleTimes);
            return false;
        }
        if (owner->IsActivating())
        {
            TEVRA_LOG_ERROR_OBJECT(ownerID,
                                   "Cannot destroy Component while GameObject is being activated or deactivated.");
            return false;
        }
        // The forced flag lifts only this dependency check; the refusals above and the transform
        // rule below still hold.
        if (!forced)
        {
            core::string error(kMemTempAlloc);
            if (!CanRemoveComponent(component, nullptr, &error))
            {
                TEVRA_LOG_ERROR_OBJECT(ownerID, "%s", error.c_str());
                return false;
            }
        }
        // CanRemoveComponent already refuses the exact Transform type. This also stops forced
        // calls and types derived from Transform.
        if (component.Is<Transform>())
        {
            TEVRA_LOG_ERROR_OBJECT(
                ownerID,
                "Can't destroy %s component of '%s'. If you want to destroy the game object, please call 'Destroy' on "
                "the game object instead. Destroying the %s component is not allowed.",
                component.GetClassName(), owner->GetName(), component.GetClassName());
            return false;
        }
        return true;
    }

    if (object->Is<GameObject>())
    {
        GameObject& gameObject = *static_cast<GameObject*>(object);
        const int32_t id = gameObject.GetInstanceID();
        if (immediateForbidden)
        {
            TEVRA_LOG_ERROR_OBJECT(
                id, "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
                    "event callbacks or OnValidate. You must use Destroy instead.");
            return false;
        }
        if (gameObject.IsDestroying())
        {
            TEVRA_LOG_ERROR_OBJECT(id, "%s", kDestroyedMultipleTimes);
            return false;
        }
        if (gameObject.IsActivating())
        {
            TEVRA_LOG_ERROR_OBJECT(id, "%s", kGameObjectInActivation);
            return false;
        }
        Transform* transform = gameObject.QueryTransform();
        GameObject* parent = transform != nullptr ? GameObjectOf(transform->GetParent()) : nullptr;
        // Only the first phase of a parent's activation or deactivation blocks the destruction; in
        // the parent's other phases it may go ahead. A root has no parent and passes.
        if (parent != nullptr)
        {
            const uint32_t phase = parent->GetActivationState() & GameObject::kActivationInProgressMask;
            if (phase == GameObject::kActivatingFirstPhase || phase == GameObject::kDeactivatingFirstPhase)
            {
                TEVRA_LOG_ERROR_OBJECT(
                    id, "Cannot destroy GameObject while it's parent is being activated or deactivated.");
                return false;
            }
        }
        return true;
    }

    // Asset bundles are unloaded through their own module, which this build does not have.
    return true;
}

// Carries out the destruction without permission checks; DestroyObjectChecked is the form that
// asks first. Components and game objects need their own teardown because they sit in lists of
// other objects; anything else is deleted directly.
void DestroyObjectHighLevel(Object* object)
{
    if (object == nullptr)
        return;
    if (object->Is<Component>())
        DestroyComponentHighLevel(*static_cast<Component*>(object));
    else if (object->Is<GameObject>())
        DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
    else
        DestroySingleObject(object);
}

void DestroyObjectChecked(Object* object, bool forced)
{
    if (CanDestroyObject(object, forced))
        DestroyObjectHighLevel(object);
}

// Null counts as allowed. CanDestroyObject does not look at this flag, so a caller that must
// respect it has to ask here as well.
bool IsDestroyAllowedNow(Object* object)
{
    if (object != nullptr && (object->GetHideFlags() & 64u) != 0)
    {
        TEVRA_LOG_ERROR_OBJECT(object->GetInstanceID(), "Destroying object \"%s\" is not allowed at this time.",
                               object->GetName());
        return false;
    }
    return true;
}

// Decides whether the owner could do without the component, judging by what the types of its other
// components require. Given a replacingTransformType, it ignores requirements which that type
// would meet.
bool CanRemoveComponent(Component& component, const TypeRecord* replacingTransformType, core::string* error)
{
    GameObject* owner = component.GetGameObjectPtr();
    // The component is not attached to anything it could be removed from; this refusal gives no
    // text.
    if (owner == nullptr || owner->GetComponentIndex(&component) == -1)
        return false;
    const TypeRecord* type = component.GetType();
    if (type == TypeOf<Transform>())
    {
        AppendError(error,
                    "Can't destroy Transform component of '%s'. If you want to destroy the game object, please call "
                    "'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                    owner->GetName());
        return false;
    }

    // Script components share one host type, so the script class is needed to tell them apart. It
    // is null for engine components, which then compare by type alone.
    ScriptingClassPtr scriptClass = ScriptClassOf(component);
    core::string dependents(kMemTempAlloc);
    int sameClassCount = 0;
    for (int i = 0; i < owner->GetComponentCount(); ++i)
    {
        Component* other = owner->GetComponentAtIndex(i);
        if (other == nullptr)
            continue;
        // Counted before the component itself is skipped, so the count is at least 1 for the
        // component being removed.
        if (other->GetType() == type && ScriptClassOf(*other) == scriptClass)
            ++sameClassCount;
        if (other == &component)
            continue;
        for (const TypeRecord* required : GetRequiredComponents(other->GetType()))
        {
            if (!type->IsDerivedFrom(required))
                continue;
            if (replacingTransformType != nullptr && replacingTransformType->IsDerivedFrom(required))
                continue;
            if (!dependents.empty())
                dependents.append(", ");
            ScriptingClassPtr otherScript = ScriptClassOf(*other);
            dependents.append(otherScript != nullptr ? s_ScriptingSupport->GetClassName(otherScript)
                                                     : other->GetClassName());
            // One matching requirement is enough; stopping here lists each dependent component
            // once.
            break;
        }
    }
    // Another component of the same class can take over. If something requires a Rigidbody,
    // removing the only one is refused (count 1), while removing one of two is allowed (count 2).
    if (!dependents.empty() && sameClassCount < 2)
    {
        core::string name(kMemTempAlloc);
        if (scriptClass != nullptr)
        {
            name.append(s_ScriptingSupport->GetClassName(scriptClass));
            name.append(" (Script)");
        }
        else
            name.append(component.GetClassName());
        AppendError(error, "Can't remove %s because %s depends on it", name.c_str(), dependents.c_str());
        return false;
    }
    return true;
}

// Destroys the game objects that are neither persistent nor carry hide flag 4. It works from
// instance IDs because destroying one hierarchy also deletes others on the list; their IDs then
// resolve to null, where stored pointers would dangle.
void UnloadGameObjectsForSceneLoad()
{
    const uint64_t start = GetHighPrecisionTicks();

    dynamic_array<int32_t> all(kMemTempAlloc);
    Object::FindAllInstanceIDsOfType(TypeOf<GameObject>(), all, false);
    dynamic_array<int32_t> collected(kMemTempAlloc);
    for (int32_t id : all)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && !object->IsPersistent() && !object->HasHideFlag4())
            collected.push_back(id);
    }

    // Roots first, so that whole hierarchies go in one pass; then whatever is left.
    for (int32_t id : collected)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
        if (gameObject == nullptr)
            continue;
        Transform* transform = gameObject->QueryTransform();
        // Children are left for their root to take along, so each hierarchy is deactivated and
        // deleted as a whole.
        if (transform != nullptr && transform->GetParent() != nullptr)
            continue;
        if (CanDestroyObject(gameObject, false))
            DestroyObjectHighLevel(gameObject);
    }
    // Catches what the first pass left, such as a collected child whose parent was not collected,
    // or a game object refused at first. Those already destroyed resolve to null and are skipped.
    for (int32_t id : collected)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && CanDestroyObject(object, false))
            DestroyObjectHighLevel(object);
    }

    // Nanoseconds times 1e-6 gives milliseconds: 2,500,000 ns prints as 2.5.
    const double milliseconds = TicksToNanoseconds(GetHighPrecisionTicks() - start) * 1e-6;
    ConsolePrintf("UnloadTime: %f ms\n", milliseconds);
}

// --- Queries ---

GameObject* FindGameObjectWithTag(uint32_t tag)
{
    // Without the lists there is nothing to search, and the caller gets the same null as for a tag
    // that is not found. Among several matches the first in list order is returned.
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    for (ListNode<GameObject>& node : lists->tagged)
    {
        if (node.GetData()->GetTag() == tag)
            return node.GetData();
    }
    return nullptr;
}

// Appends to result without clearing it, so the caller empties the array first if it wants only
// these matches.
void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& result)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return;
    for (ListNode<GameObject>& node : lists->tagged)
    {
        if (node.GetData()->GetTag() == tag)
            result.push_back(node.GetData());
    }
}

// Returns the first enabled camera on a game object with the main camera tag. A tagged object
// whose cameras are all disabled does not end the search; the next tagged one is tried.
Component* FindMainCamera()
{
    // The type is fetched by class ID, so this code does not depend on the camera class itself.
    // When it is not registered the result is null.
    const TypeRecord* cameraType = TypeManager::Get().FindTypeByClassID(kClassIDCamera);
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (cameraType == nullptr || lists == nullptr)
        return nullptr;
    for (ListNode<GameObject>& node : lists->tagged)
    {
        GameObject& gameObject = *node.GetData();
        if (gameObject.GetTag() != kMainCameraTag)
            continue;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            const ComponentPair& pair = gameObject.GetComponentPairAtIndex(i);
            if (pair.component != nullptr &&
                pair.typeIndex - cameraType->runtimeTypeIndex < cameraType->descendantCount &&
                pair.component->GetEnabled())
                return pair.component;
        }
    }
    return nullptr;
}

// With a script class and the script host type, returns the first component whose script is that
// class or derives from it. For any other type the script class is ignored and the lookup goes by
// type alone.
Component* GetComponentOfTypeOrScript(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass)
{
    if (type == nullptr)
        return nullptr;
    if (scriptClass == nullptr || s_ScriptingSupport == nullptr || type != ScriptBehaviourType())
        return gameObject.QueryComponentByType(type);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr)
            continue;
        ScriptingClassPtr own = ScriptClassOf(*component);
        if (own != nullptr && s_ScriptingSupport->IsSubclassOf(own, scriptClass))
            return component;
    }
    return nullptr;
}

// Appends to result, parents before children, starting with the game object itself. A null type
// adds nothing.
void GetComponentsInHierarchy(GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                              dynamic_array<Component*>& result)
{
    if (type != nullptr)
        CollectComponentsInHierarchy(gameObject, includeInactive, type, result);
}

// The search starts at the game object itself, so its own component wins over an ancestor's.
// Inactive ancestors are searched too.
Component* FindComponentInAncestors(GameObject& gameObject, const TypeRecord* type)
{
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return gameObject.QueryComponentByType(type);
    for (; transform != nullptr; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        // The loop still moves on to the parent, so a transform without a game object does not cut
        // the search short.
        if (owner == nullptr)
            continue;
        if (Component* component = owner->QueryComponentByType(type))
            return component;
    }
    return nullptr;
}

// Works from a list of IDs taken at the start: a receiver may destroy other game objects, whose
// IDs then resolve to null, and objects created meanwhile do not get the message. The same data
// goes to each receiver in turn, so a change made by one is seen by the next.
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllInstanceIDsOfType(TypeOf<GameObject>(), ids, false);
    for (int32_t id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}

// Returns -1 on failure. The exception is filled in only then and is left as it was on success, so
// the caller must pass it in cleared; null means no details are wanted.
int32_t TagFromName(const char* name, ScriptingExceptionInfo* exception)
{
    if (name == nullptr || name[0] == 0)
    {
        if (exception != nullptr)
        {
            exception->classNamespace = "System";
            exception->className = "ArgumentException";
            exception->message.assign("Tag: tag name is null or empty.");
        }
        return -1;
    }
    TagManager* tags = GetTagManager();
    // Without a tag manager each name counts as undefined.
    const int32_t tag = tags != nullptr ? tags->TagNameToNumber(name) : -1;
    if (tag == -1 && exception != nullptr)
    {
        exception->classNamespace = "TevraEngine";
        exception->className = "TevraException";
        exception->message = FormatString("Tag: %s is not defined.", name);
    }
    return tag;
}

// The same lookup for callers that want a failure logged instead of returned as an exception. The
// entry is tied to the context object, or to ID 0 when there is none.
int32_t TagFromName(const char* name, Object* context)
{
    const int32_t contextID = context != nullptr ? context->GetInstanceID() : 0;
    if (name == nullptr || name[0] == 0)
    {
        TEVRA_LOG_ERROR_OBJECT(contextID, "Tag: tag name is null or empty.");
        return -1;
    }
    TagManager* tags = GetTagManager();
    const int32_t tag = tags != nullptr ? tags->TagNameToNumber(name) : -1;
    if (tag == -1)
        TEVRA_LOG_ERROR_OBJECT(contextID, "Tag: %s is not defined.", name);
    return tag;
}

// --- Text forms ---

core::string DescribeObject(Object* object)
{
    // Null gets a text of its own, so the result can go straight into a message.
    if (object == nullptr)
        return core::string("null");
    core::string className(kMemTempAlloc);
    ScriptingClassPtr scriptClass = nullptr;
    if (s_ScriptingSupport != nullptr && HostsScript(object->GetType()))
        scriptClass = s_ScriptingSupport->GetScriptClassOfObject(*object);
    // A scripted object shows its full script class name; other objects show the engine class with
    // the engine prefix. A camera named Main gives Main (TevraEngine.Camera).
    if (scriptClass != nullptr)
        className = s_ScriptingSupport->GetClassFullName(scriptClass);
    else
        className = FormatString("TevraEngine.%s", object->GetClassName());
    return FormatString("%s (%s)", object->GetName(), className.c_str());
}

core::string GetHierarchyPath(Object* object)
{
    core::string path;
    GameObject* gameObject = nullptr;
    if (object != nullptr && object->Is<GameObject>())
        gameObject = static_cast<GameObject*>(object);
    else if (object != nullptr && object->Is<Component>())
        gameObject = static_cast<Component*>(object)->GetGameObjectPtr();
    // Null, an object that is neither a game object nor a component, and a component without an
    // owner all end here with an empty path.
    if (gameObject == nullptr)
        return path;

    Transform* transform = gameObject->QueryTransform();
    // Without a transform there are no parents to walk, so the path is just the object's name.
    if (transform == nullptr)
    {
        path.assign(gameObject->GetName());
        return path;
    }
    // Climbs to the root, putting each name in front of what is there: Arm, then Body/Arm, then
    // Player/Body/Arm.
    for (; transform != nullptr; transform = transform->GetParent())
    {
        const char* name = transform->GetGameObjectPtr() != nullptr ? transform->GetGameObjectPtr()->GetName() : "";
        core::string step(name);
        // The slash is added only when something follows it, so the path never ends in one on
        // account of an unnamed object at the bottom.
        if (!path.empty())
        {
            step.append("/");
            step.append(path);
        }
        path = step;
    }
    return path;
}

// An object without a path gives an empty string instead of the label with nothing between the
// quotes.
core::string FormatSceneHierarchyPath(Object* object)
{
    const core::string path = GetHierarchyPath(object);
    if (path.empty())
        return core::string();
    return FormatString("Scene hierarchy path \"%s\"", path.c_str());
}
