#pragma once
// A behaviour of "PlayerTestScripts.dll" that loads a scene from script code, to show in a player
// run how the load proceeds and which scene events reach scripts, in order:
//
//   PlayerTests.SceneLoader  subscribes to the three scene events in Awake; in Start loads the
//                            scene "Hangar" additively, holding its activation; each
//                            Update until the load is done prints the operation when it changed
//                            ("SceneLoader progress <p> isDone <b> allowSceneActivation <b>")
//                            and allows the activation once the progress reaches 0.9. The events
//                            print "SceneLoader scene loaded <name> mode <m>", "SceneLoader scene
//                            unloaded <handle>" and "SceneLoader active scene <previous name> ->
//                            <new name>". While the load is under way each frame sleeps five
//                            milliseconds, so that the loading thread keeps up with a player on
//                            the virtual clock.
inline constexpr const char* kSceneLoaderClass = "SceneLoader";
