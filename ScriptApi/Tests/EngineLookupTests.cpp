// The script classes and methods that the engine's table names and finds by name at start-up:
// the playables, the gradient, the display list, the sprite-atlas requests, the preload data's
// keep-alive method and the player loop's node are all there once the scripting manager is loaded.
#include <gtest/gtest.h>
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

namespace
{
// Adds nothing to the base fixture; it gives these tests a suite name of their own. The fixture is
// needed because the table's handles are set when the scripting manager is loaded.
class EngineLookups : public EngineObjectsTest
{
};

// A class or method that was not found would leave a null handle in the table, so comparing with
// null is enough to notice a renamed or unregistered one.
TEST_F(EngineLookups, EveryClassAndMethodTheTableNamesIsFound)
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    const struct
    {
        // Printed on failure, as the handle alone would not tell which lookup went wrong. Entries
        // with a dot are methods, written as class and method; the others are classes.
        const char* name;
        const void* handle;
    } entries[] = {
        {"Playable", classes.playable},
        {"PlayableAsset", classes.playableAsset},
        {"PlayableAsset.Internal_CreatePlayable", classes.playableAssetInternal_CreatePlayable},
        {"PlayableAsset.Internal_GetPlayableAssetDuration", classes.playableAssetInternal_GetPlayableAssetDuration},
        {"PlayableBehaviour", classes.playableBehaviour},
        {"PlayableGraph", classes.playableGraph},
        {"PlayableHandle", classes.playableHandle},
        {"PlayableOutput", classes.playableOutput},
        {"PlayableOutputHandle", classes.playableOutputHandle},
        {"ScriptPlayableOutput", classes.scriptPlayableOutput},
        {"INotificationReceiver", classes.iNotificationReceiver},
        {"INotificationReceiver.OnNotify", classes.iNotificationReceiverOnNotify},
        {"IPlayableBehaviour.OnGraphStart", classes.iPlayableBehaviourOnGraphStart},
        {"IPlayableBehaviour.OnGraphStop", classes.iPlayableBehaviourOnGraphStop},
        {"IPlayableBehaviour.OnPlayableCreate", classes.iPlayableBehaviourOnPlayableCreate},
        {"IPlayableBehaviour.OnPlayableDestroy", classes.iPlayableBehaviourOnPlayableDestroy},
        {"IPlayableBehaviour.OnBehaviourPlay", classes.iPlayableBehaviourOnBehaviourPlay},
        {"IPlayableBehaviour.OnBehaviourPause", classes.iPlayableBehaviourOnBehaviourPause},
        {"IPlayableBehaviour.PrepareFrame", classes.iPlayableBehaviourPrepareFrame},
        {"IPlayableBehaviour.ProcessFrame", classes.iPlayableBehaviourProcessFrame},
        {"Gradient", classes.gradient},
        {"Display", classes.display},
        {"Display.RecreateDisplayList", classes.displayRecreateDisplayList},
        {"Display.FireDisplaysUpdated", classes.displayFireDisplaysUpdated},
        {"SpriteAtlasManager.RequestAtlas", classes.spriteAtlasManagerRequestAtlas},
        {"SpriteAtlasManager.PostRegisteredAtlas", classes.spriteAtlasManagerPostRegisteredAtlas},
        {"PreloadData.PreloadDataDontStripMe", classes.preloadDataPreloadDataDontStripMe},
        {"PlayerLoopSystemInternal", classes.playerLoopSystemInternal},
    };
    // Goes on after a null handle, so a single run lists all the names that were not found.
    for (const auto& entry : entries)
        EXPECT_NE(entry.handle, nullptr) << entry.name;
}

// Calls the method through the engine's own invocation path, which shows that the handle in the
// table can be invoked and is not merely non-null.
TEST_F(EngineLookups, ThePreloadDataKeepAliveMethodDoesNothing)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().preloadDataPreloadDataDontStripMe;
    // Stops the test if the lookup failed, since the invocation below is built on this handle.
    ASSERT_NE(method, nullptr);
    // Starts out empty, so that a non-null value after the call can come from the invocation
    // alone.
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    // No arguments are added before the call, because the method is invoked without any.
    ScriptingInvocation invocation(method);
    invocation.Invoke(&exception);
    // A script exception would be handed back through this variable and not thrown into the test,
    // so it has to be checked explicitly.
    EXPECT_EQ(exception, nullptr);
}
} // namespace
