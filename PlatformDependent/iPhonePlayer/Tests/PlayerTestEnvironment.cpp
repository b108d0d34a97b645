/*
 * Builds the engine each player test runs in and collects the messages that reach its game
 * objects. InitProbe ties the probe component to the pause, focus and quit messages; one sent to
 * an object from MakeListener then lands in OnBoolMessage or OnPlainMessage, and both append to
 * the single list behind GetApplicationMessages. SetUp has to start the object model before
 * managers or listeners are created, and TearDown empties the manager slots before stopping it.
 */
#include "PlatformDependent/iPhonePlayer/Tests/PlayerTestEnvironment.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

ApplicationMessageProbe::ApplicationMessageProbe(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
ApplicationMessageProbe::~ApplicationMessageProbe() = default;

template <class TransferFunction>
void ApplicationMessageProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(ApplicationMessageProbe, 938190, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ApplicationMessageProbe)

std::vector<std::string>& GetApplicationMessages()
{
    // Shared by all tests in the process, so earlier entries remain until someone clears it, as
    // SetUp does.
    static std::vector<std::string> messages;
    return messages;
}

namespace
{
void OnBoolMessage(Object*, int messageID, MessageData& data)
{
    const MessageIdentifier* message = GetMessageHandler().GetMessage(messageID);
    // Reads the data as a bool, so this handler suits only messages that carry one. A pause with
    // true becomes "OnApplicationPause:1".
    GetApplicationMessages().push_back(std::string(message->name) + ":" + (data.GetData<bool>() ? "1" : "0"));
}

void OnPlainMessage(Object*, int messageID, MessageData&)
{
    GetApplicationMessages().push_back(GetMessageHandler().GetMessage(messageID)->name);
}

void InitProbe()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(TypeOf<ApplicationMessageProbe>(), kOnApplicationPause, &OnBoolMessage,
                                    kOnApplicationPause.parameterType);
    handler.RegisterMessageCallback(TypeOf<ApplicationMessageProbe>(), kOnApplicationFocus, &OnBoolMessage,
                                    kOnApplicationFocus.parameterType);
    handler.RegisterMessageCallback(TypeOf<ApplicationMessageProbe>(), kOnApplicationQuit, &OnPlainMessage,
                                    kOnApplicationQuit.parameterType);
    // Built after the three registrations so that the table takes them into account.
    handler.BuildSupportTable();
}

ObjectModelTestStep s_ProbeStep(14, &InitProbe, nullptr);

// The slots the Install methods fill. A new Install method needs its slot here, or TearDown leaves
// its manager in the context.
const int kSlots[] = {ManagerContext::kBuildSettings, ManagerContext::kPlayerSettings, ManagerContext::kInputManager,
                      ManagerContext::kQualitySettings};
} // namespace

void PlayerEngineTest::SetUp()
{
    // Each test gets an engine of its own, with the test classes (the probe) registered.
    StartObjectModelForTests();
    ASSERT_TRUE(IsObjectModelStartedForTests());
    GetApplicationMessages().clear();
    PlayerSetStateDirect(kPlayerRunning);
    DeliverPlatformEvents(); // nothing pending from an earlier test
}

void PlayerEngineTest::TearDown()
{
    // Pending events are used up while the engine is still running, so none carry over to the next
    // test.
    DeliverPlatformEvents();
    PlayerSetStateDirect(kPlayerRunning);
    for (int slot : kSlots)
        SetManagerInContext(slot, nullptr);
    StopObjectModelForTests();
}

// Defined in this source file, so it can be instantiated only here; other files go through the
// named Install methods.
template <class T>
T* PlayerEngineTest::InstallManager(int slot)
{
    T* manager = CreateObjectFromCode<T>();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(SetManagerInContext(slot, manager));
    return manager;
}

void PlayerEngineTest::InstallBuildSettings()
{
    InstallManager<BuildSettings>(ManagerContext::kBuildSettings);
}

void PlayerEngineTest::InstallPlayerSettings()
{
    InstallManager<PlayerSettings>(ManagerContext::kPlayerSettings);
}

QualitySettings& PlayerEngineTest::InstallQualitySettings()
{
    return *InstallManager<QualitySettings>(ManagerContext::kQualitySettings);
}

void PlayerEngineTest::InstallInputManager()
{
    InstallManager<InputManager>(ManagerContext::kInputManager);
}

GameObject& PlayerEngineTest::MakeListener(const char* name, bool active)
{
    GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
    EXPECT_NE(gameObject, nullptr);
    core::string error;
    EXPECT_NE(AddComponent(*gameObject, TypeOf<ApplicationMessageProbe>(), nullptr, &error), nullptr) << error.c_str();
    if (!active)
        gameObject->SetActive(false);
    return *gameObject;
}
