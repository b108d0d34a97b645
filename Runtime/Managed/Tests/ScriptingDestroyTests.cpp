/*
 * Destroys a game object with no delay while the OnDisable of its first behaviour destroys either
 * the game object itself or the second behaviour. Each case installs a message hook that runs its
 * callback from inside that OnDisable, and then checks which objects are left.
 */
#include <gtest/gtest.h>
#include <functional>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/Tests/BehaviourSceneFixture.h"
#include "Runtime/Managed/Tests/BehaviourTestScripts.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingDestroy.h"

namespace
{
class ScriptingDestroyTest : public BehaviourSceneTest
{
};

// Destroy without a delay disables the behaviours at once; their OnDisable may destroy what is
// being walked.
TEST_F(ScriptingDestroyTest, OnDisableThatDestroysWhatIsBeingDisabledIsSurvived)
{
    struct Case
    {
        const char* name;
        // Run from the first behaviour's OnDisable: the first behaviour and the second one.
        std::function<void(ScriptBehaviour&, int32_t)> onDisable;
    };
    const Case cases[] = {
        {"destroys the game object",
         [](ScriptBehaviour& first, int32_t) { DestroyObjectHighLevel(first.GetGameObjectPtr()); }},
        {"destroys the other behaviour",
         [](ScriptBehaviour&, int32_t second) { DestroyObjectHighLevel(Object::IDToPointer(second)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& go = MakeGameObject("A");
        ScriptBehaviour& first = AddScript(go, Script("Recorder"));
        ScriptBehaviour& second = AddScript(go, Script("Recorder"));
        // The IDs are taken up front because the references dangle once the objects are destroyed;
        // IDToPointer can still be asked about an ID.
        const int32_t goID = go.GetInstanceID();
        const int32_t firstID = first.GetInstanceID();
        const int32_t secondID = second.GetInstanceID();
        TakeLog();
        bool ran = false;
        behaviourtests::SetMessageHook(
            [&](ScriptBehaviour& behaviour, const std::string& message)
            {
                // ran is set before the callback, so an OnDisable sent again during the nested
                // destroy does not run it a second time.
                if (message == "OnDisable" && behaviour.GetInstanceID() == firstID && !ran)
                {
                    ran = true;
                    c.onDisable(behaviour, secondID);
                }
            });

        Scripting::DestroyObjectFromScripting(goID, 0.0f);
        // The hook captures locals of this iteration by reference, so it must be removed before
        // they go out of scope.
        behaviourtests::SetMessageHook(nullptr);

        EXPECT_TRUE(ran);
        EXPECT_EQ(Object::IDToPointer(secondID), nullptr) << "the second behaviour is destroyed";
        RunFrame();
        EXPECT_EQ(Object::IDToPointer(goID), nullptr) << "the game object is gone after the frame";
        // Keeps a failed case from leaving its game object behind for the next one.
        if (Object* stillThere = Object::IDToPointer(goID))
            DestroyObjectHighLevel(stillThere);
        TakeLog();
    }
}
} // namespace
