/*
 * Brings up the object model with its message registry and manager table for loading tests, and
 * defines three small serialisable classes whose awakes, with the level message, end up as strings
 * in one shared log. The init and cleanup functions are handed over as a step object built at
 * start-up, so StartLoadingTestRuntime itself has nothing to pass. The log outlives each test, so
 * a test that compares entries has to clear it first. Two lookup helpers let tests find loaded
 * game objects and list a scene's roots.
 */
#include "DataBuilder/Tests/Loading/LoadingTestSupport.h"
#include <cstring>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Turns a null name into an empty one, because building a std::string from a null pointer is
// undefined.
std::string NameOf(const Object& object)
{
    const char* name = object.GetName();
    return name != nullptr ? name : "";
}

// The casts rely on the registration in InitLoadingSteps: the callback is tied to
// LoadTestComponent and to an int payload. A component on "L1Root" that hears build index 1 logs
// "LevelWasLoaded:L1Root:1".
void OnLevelWasLoaded(Object* receiver, int, MessageData& data)
{
    const Component* component = static_cast<Component*>(receiver);
    const std::string name = component->GetGameObjectPtr() != nullptr ? NameOf(*component->GetGameObjectPtr()) : "";
    GetLoadingTestLog().push_back("LevelWasLoaded:" + name + ":" + std::to_string(data.GetData<int>()));
}

// Engine initialisation builds the message registry and looks the manager types up once the
// classes are numbered.
void InitLoadingSteps()
{
    MessageHandler& handler = GetMessageHandler();
    handler.Initialize(TypeOf<Object>());
    // Registered between Initialize and BuildSupportTable, so that the table is built with this
    // callback already known.
    handler.RegisterMessageCallback(TypeOf<LoadTestComponent>(), kOnLevelWasLoaded, &OnLevelWasLoaded, TypeOf<int>());
    handler.BuildSupportTable();
    GetManagerContext().InitializeTypes();
}

void CleanupLoadingSteps()
{
    ManagerContext& context = GetManagerContext();
    context.ClearManagers();
    // Iterates by reference, so the slots of the context themselves become null and not copies of
    // them.
    for (const TypeRecord*& type : context.m_ManagerTypes)
        type = nullptr;
    GetMessageHandler().Cleanup();
}

ObjectModelTestStep s_LoadingStep(10, &InitLoadingSteps, &CleanupLoadingSteps);

// Writes the mode as its number, so SharedAsset awakened with mode 3 gives
// "Awake:LoadTestAsset:SharedAsset:3".
void RecordAwake(const Object& object, const char* className, AwakeFromLoadMode mode)
{
    GetLoadingTestLog().push_back(std::string("Awake:") + className + ":" + NameOf(object) + ":" +
                                  std::to_string(static_cast<int>(mode)));
}
} // namespace

void StartLoadingTestRuntime()
{
    StartObjectModelForTests();
}

std::vector<std::string>& GetLoadingTestLog()
{
    static std::vector<std::string> log;
    return log;
}

LoadTestAsset::LoadTestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
LoadTestAsset::~LoadTestAsset() = default;
void LoadTestAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RecordAwake(*this, "LoadTestAsset", mode);
}
template <class TransferFunction>
void LoadTestAsset::Transfer(TransferFunction& transfer)
{
    // The base class's fields go first, then m_Value. Reading and writing share this order, so
    // changing it changes the stored layout.
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
}

LoadTestComponent::LoadTestComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
LoadTestComponent::~LoadTestComponent() = default;
void LoadTestComponent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Doesn't go through RecordAwake, since the name logged is the game object's; without a game
    // object that part stays empty.
    GetLoadingTestLog().push_back(std::string("Awake:LoadTestComponent:") +
                                  (GetGameObjectPtr() != nullptr ? NameOf(*GetGameObjectPtr()) : "") + ":" +
                                  std::to_string(static_cast<int>(mode)));
}
template <class TransferFunction>
void LoadTestComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

LoadTestSettings::LoadTestSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
LoadTestSettings::~LoadTestSettings() = default;
void LoadTestSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RecordAwake(*this, "LoadTestSettings", mode);
}
template <class TransferFunction>
void LoadTestSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Setting, "m_Setting");
}

IMPLEMENT_OBJECT_CLASS(LoadTestAsset, 930410, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(LoadTestAsset)
IMPLEMENT_OBJECT_CLASS(LoadTestComponent, 930411, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(LoadTestComponent)
IMPLEMENT_OBJECT_CLASS(LoadTestSettings, 930412, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(LoadTestSettings)

GameObject* FindGameObject(const char* name, std::optional<bool> persistent)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<GameObject>(), found, true);
    for (Object* object : found)
    {
        // Without a persistence value the second test passes for both kinds, and the first match
        // in search order wins.
        if (strcmp(object->GetName(), name) == 0 && (!persistent || object->IsPersistent() == *persistent))
            return static_cast<GameObject*>(object);
    }
    return nullptr;
}

std::vector<std::string> RootNames(TevraScene& scene)
{
    std::vector<std::string> names;
    for (ListNode<Transform>& node : scene.GetRootTransforms())
        names.push_back(node.GetData()->GetGameObjectPtr()->GetName());
    return names;
}
