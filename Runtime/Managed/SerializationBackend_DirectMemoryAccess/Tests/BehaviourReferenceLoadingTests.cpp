// A behaviour loaded on its own reads its references to behaviours of other objects whole, whether
// or not those objects (and their script assets) were loaded before; a reference to an object
// that is not there reads as null, with an error in the log.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Scripting/Tests/ManagerTestImages.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/PersistentTestFiles.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using namespace fieldtests;

// FieldTests.LinkTarget: a behaviour others refer to (a projectile a gun fires).
struct LinkTargetObject : managertests::EngineObject
{
    // The tests store 17 here before writing and look for it after loading, which tells a target
    // whose fields were read from one that was merely created.
    int32_t m_Value;
};
OSK_SCRIPT_CLASS(LinkTargetObject);

// FieldTests.LinkHolder: a behaviour holding a reference to a LinkTarget (the gun).
struct LinkHolderObject : managertests::EngineObject
{
    // Declared as a plain object pointer on the C++ side; the class definition below gives the
    // field its script type, LinkTarget.
    osk::Object* m_Target; // LinkTarget
};
OSK_SCRIPT_CLASS(LinkHolderObject);

// LinkTarget has to be built first, because its class is the type of LinkHolder's m_Target. Sizes
// and offsets come from the structs above, so a field added to a struct also needs its Field call
// here.
void DefineLinkBehaviours(osk::Image& image)
{
    osk::Class* behaviour = osk::FindClass(osk::FindImage(kCoreModule), "TevraEngine", "ScriptBehaviour");
    osk::Class* target = osk::ClassBuilder(image, kNamespace, "LinkTarget", sizeof(LinkTargetObject))
                             .Parent(behaviour)
                             .Field("m_Value", osk::ByVal(osk::Corlib().int32), osk::OffsetOf(&LinkTargetObject::m_Value))
                             .Done();
    osk::ClassBuilder(image, kNamespace, "LinkHolder", sizeof(LinkHolderObject))
        .Parent(behaviour)
        .Field("m_Target", osk::ByVal(target), osk::OffsetOf(&LinkHolderObject::m_Target))
        .Done();
}
osk::ImageRegistration s_LinkBehaviours(kImage, &DefineLinkBehaviours, 510);

// Local IDs: the holder's game object, transform and behaviour, the target's, and the two
// script assets after every object, as the bundle's prefab file lays them out.
constexpr int64_t kHolderObject = 1, kHolderTransform = 2, kHolder = 3;
// The target's IDs don't overlap the holder's, so both sets can be written into one file.
constexpr int64_t kTargetObject = 4, kTargetTransform = 5, kTarget = 6;
constexpr int64_t kHolderScript = 1001, kTargetScript = 1002;

// Builds behaviours in memory for the tests to write out, then loads the holder back by path and
// local ID. The helpers record what they create or look up in m_Objects and m_Loaded.
class BehaviourReferenceLoadingTest : public ScriptFieldTest
{
protected:
    // Init comes before AwakeFromLoad so that the class, namespace and image names are set by the
    // time the asset awakes.
    ScriptAsset& Script(const char* className)
    {
        ScriptAsset* script = CreateEngineObject<ScriptAsset>();
        script->Init(core::string(), core::string(className), core::string(kNamespace), core::string(kImage));
        script->AwakeFromLoad(kAwakeFromLoadFromCode);
        return *script;
    }
    // The script is set before the behaviour is returned, because callers go straight to
    // GetInstance() and write fields of the class that the script names.
    ScriptBehaviour& Behaviour(GameObject& gameObject, ScriptAsset& script)
    {
        auto* behaviour = static_cast<ScriptBehaviour*>(AddComponent(gameObject, "ScriptBehaviour"));
        behaviour->GetManagedReference().SetScript(*behaviour, script.GetInstanceID());
        return *behaviour;
    }
    GameObject& MakeGameObject(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(gameObject);
        return *gameObject;
    }
    // Also called just for its side effect: every ID asked for is added to m_Loaded, so calls that
    // drop the result are deliberate. Asking twice for the same object adds its ID twice.
    int32_t IDOf(const std::string& path, int64_t localID)
    {
        const int32_t id = GetPersistentManager().PathAndLocalIDToInstanceID(core::string(path.c_str()), localID);
        m_Loaded.push_back(id);
        return id;
    }
    // Loads the holder's game object alone, as a resource load does, and gives its behaviour's
    // fields.
    LinkHolderObject* LoadHolder(const std::string& path)
    {
        // Only the game object is requested through PPtrToObject. The behaviour is then looked up
        // with IDToPointer, so the check relies on it having come in with its game object.
        auto* gameObject = DynamicObjectCast<GameObject>(PPtrToObject(IDOf(path, kHolderObject)));
        EXPECT_NE(gameObject, nullptr);
        IDOf(path, kHolderTransform);
        auto* holder = DynamicObjectCast<ScriptBehaviour>(Object::IDToPointer(IDOf(path, kHolder)));
        // EXPECT_NE doesn't stop the function, and the ASSERT macros can't be used in one that
        // returns a value, so null is handled here and callers assert on the result.
        if (gameObject == nullptr || holder == nullptr)
            return nullptr;
        EXPECT_EQ(holder->GetGameObjectPtr(), gameObject);
        return static_cast<LinkHolderObject*>(holder->GetInstance().Get());
    }
};

// Each layout runs the same round: build both behaviours, write them, load the holder alone, then
// check the target that its reference brought in. Only the files and what is already in memory
// differ.
TEST_F(BehaviourReferenceLoadingTest, AReferenceToABehaviourNotLoadedYetIsReadWhole)
{
    enum class Layout
    {
        OneFile,                  // both objects and both scripts in one file, scripts last
        TargetInAnotherFile,      // the target and its script in a file of their own
        ScriptsInAThirdFile,      // the scripts in a file that neither object's file holds
        TargetScriptLoadedBefore, // one file, the target's script already in memory
    };
    for (Layout layout :
         {Layout::OneFile, Layout::TargetInAnotherFile, Layout::ScriptsInAThirdFile, Layout::TargetScriptLoadedBefore})
    {
        // The trace prints the enumerator's number, so a failure under 2 belongs to
        // ScriptsInAThirdFile.
        SCOPED_TRACE(static_cast<int>(layout));
        ScriptAsset& holderScript = Script("LinkHolder");
        ScriptAsset& targetScript = Script("LinkTarget");
        GameObject& holderObject = MakeGameObject("Gun");
        GameObject& targetObject = MakeGameObject("Tracer");
        ScriptBehaviour& holder = Behaviour(holderObject, holderScript);
        ScriptBehaviour& target = Behaviour(targetObject, targetScript);
        static_cast<LinkTargetObject*>(target.GetInstance().Get())->m_Value = 17;
        osk::StoreReference(&static_cast<LinkHolderObject*>(holder.GetInstance().Get())->m_Target,
                            target.GetInstance().Get());

        const std::vector<TestFileObject> holderObjects = {
            {&holderObject, kHolderObject}, {holderObject.QueryTransform(), kHolderTransform}, {&holder, kHolder}};
        const std::vector<TestFileObject> targetObjects = {
            {&targetObject, kTargetObject}, {targetObject.QueryTransform(), kTargetTransform}, {&target, kTarget}};
        const std::string path = MakeTestFilePath("prefabs.assets");
        // Stays equal to path for the two single-file layouts, so the lookups after the load work
        // for every layout.
        std::string targetPath = path;
        if (layout == Layout::OneFile || layout == Layout::TargetScriptLoadedBefore)
        {
            std::vector<TestFileObject> all = holderObjects;
            all.insert(all.end(), targetObjects.begin(), targetObjects.end());
            // Appending the scripts after both sets of objects puts each behaviour ahead of the
            // script it needs in the file.
            all.push_back({&holderScript, kHolderScript});
            all.push_back({&targetScript, kTargetScript});
            ASSERT_TRUE(WriteTestFile(path, all));
        }
        else if (layout == Layout::TargetInAnotherFile)
        {
            targetPath = MakeTestFilePath("projectiles.assets");
            std::vector<TestFileObject> targets = targetObjects;
            targets.push_back({&targetScript, kTargetScript});
            ASSERT_TRUE(WriteTestFile(targetPath, targets));
            std::vector<TestFileObject> holders = holderObjects;
            holders.push_back({&holderScript, kHolderScript});
            // The last argument lists references that leave the file: the instance ID of the
            // object in memory, then the file and local ID under which it is to be found.
            ASSERT_TRUE(WriteTestFile(path, holders, {{target.GetInstanceID(), targetPath, kTarget}}));
        }
        else
        {
            targetPath = MakeTestFilePath("projectiles.assets");
            const std::string scripts = MakeTestFilePath("scripts.assets");
            ASSERT_TRUE(WriteTestFile(scripts, {{&holderScript, kHolderScript}, {&targetScript, kTargetScript}}));
            // The references form a chain here: the holder's file names the target's file and the
            // scripts file, and the target's file names the scripts file in turn.
            ASSERT_TRUE(WriteTestFile(targetPath, targetObjects, {{targetScript.GetInstanceID(), scripts, kTargetScript}}));
            ASSERT_TRUE(WriteTestFile(path, holderObjects,
                                      {{target.GetInstanceID(), targetPath, kTarget},
                                       {holderScript.GetInstanceID(), scripts, kHolderScript}}));
            // Recorded here because the shared lookups further down ask for the scripts in path
            // and targetPath, and in this layout neither file holds them.
            IDOf(scripts, kHolderScript);
            IDOf(scripts, kTargetScript);
        }
        osk::Collect();
        if (layout == Layout::TargetScriptLoadedBefore)
        {
            // Has to happen before LoadHolder, or this layout would repeat OneFile. It also comes
            // before the log capture, which therefore covers the holder's load and not this one.
            ASSERT_NE(PPtrToObject(IDOf(path, kTargetScript)), nullptr);
        }

        LogCapture log;
        const LinkHolderObject* fields = LoadHolder(path);
        ASSERT_NE(fields, nullptr);
        // A collection between the load and the checks means that the reference is compared as it
        // stands after a collection, not just straight after reading.
        osk::Collect();
        // The target's ID is asked for only after the holder was loaded, so this lookup can't be
        // what brought the target in.
        const int32_t targetID = IDOf(targetPath, kTarget);
        IDOf(targetPath, kTargetObject);
        IDOf(targetPath, kTargetTransform);
        IDOf(path, kHolderScript);
        IDOf(targetPath, kTargetScript);
        // IDToPointer is used instead of PPtrToObject so that the check finds the target already
        // loaded and doesn't load it itself.
        auto* loadedTarget = DynamicObjectCast<ScriptBehaviour>(Object::IDToPointer(targetID));
        ASSERT_NE(loadedTarget, nullptr) << "the referenced behaviour is loaded with the holder";
        ASSERT_NE(fields->m_Target, nullptr) << log.Text();
        // The field must point to the very instance owned by the loaded behaviour; a second object
        // with equal fields would fail here.
        EXPECT_EQ(fields->m_Target, loadedTarget->GetInstance().Get());
        EXPECT_STREQ(fields->m_Target->klass->name, "LinkTarget");
        EXPECT_EQ(static_cast<const LinkTargetObject*>(fields->m_Target)->m_Value, 17) << "its fields are read";
        ASSERT_NE(loadedTarget->GetGameObjectPtr(), nullptr);
        EXPECT_STREQ(loadedTarget->GetGameObjectPtr()->GetName(), "Tracer");
        // Any captured message fails the test, so a load that ends well but complains on the way
        // is caught too.
        EXPECT_TRUE(log.Prints().empty()) << log.Text();
    }
}

// Both cases write a holder whose reference leads nowhere, one through the file and one through
// the local ID, and expect the holder itself to load regardless.
TEST_F(BehaviourReferenceLoadingTest, AReferenceToAnObjectThatIsNotThereIsNullWithAnError)
{
    struct Case
    {
        const char* name;
        bool fileExists;
        int64_t localID;
        const char* expected;
    };
    // The first case keeps the right local ID but has no file to open. The second has the file,
    // but 77 is none of the IDs written to it (4, 5, 6 and 1002).
    const Case cases[] = {
        {"missing file", false, kTarget, "the file cannot be opened"},
        {"no such object", true, 77, "the file holds no such object"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ScriptAsset& holderScript = Script("LinkHolder");
        ScriptAsset& targetScript = Script("LinkTarget");
        GameObject& holderObject = MakeGameObject("Gun");
        GameObject& targetObject = MakeGameObject("Tracer");
        ScriptBehaviour& holder = Behaviour(holderObject, holderScript);
        ScriptBehaviour& target = Behaviour(targetObject, targetScript);
        osk::StoreReference(&static_cast<LinkHolderObject*>(holder.GetInstance().Get())->m_Target,
                            target.GetInstance().Get());
        const std::string targetPath = MakeTestFilePath("projectiles.assets");
        if (test.fileExists)
        {
            ASSERT_TRUE(WriteTestFile(targetPath, {{&targetObject, kTargetObject},
                                                   {targetObject.QueryTransform(), kTargetTransform},
                                                   {&target, kTarget},
                                                   {&targetScript, kTargetScript}}));
        }
        const std::string path = MakeTestFilePath("prefabs.assets");
        // The holder's file is written the same way in both cases. The external entry takes
        // test.localID, not kTarget, and this is how the reference comes to name object 77.
        ASSERT_TRUE(WriteTestFile(path,
                                  {{&holderObject, kHolderObject},
                                   {holderObject.QueryTransform(), kHolderTransform},
                                   {&holder, kHolder},
                                   {&holderScript, kHolderScript}},
                                  {{target.GetInstanceID(), targetPath, test.localID}}));

        LogCapture log;
        const LinkHolderObject* fields = LoadHolder(path);
        // Done before the assertion below, so the script's ID is recorded even if the test ends
        // there.
        IDOf(path, kHolderScript);
        ASSERT_NE(fields, nullptr) << "the holder loads without what it refers to";
        EXPECT_EQ(fields->m_Target, nullptr);
        EXPECT_TRUE(log.Contains(test.expected)) << log.Text();
        // The path is checked separately from the reason, so an error that explains the failure
        // without saying which file was meant doesn't pass.
        EXPECT_TRUE(log.Contains(targetPath)) << "the error names the file: " << log.Text();
    }
}
} // namespace
