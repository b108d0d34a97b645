#pragma once
// Script behaviours for running the player on a bundle with scripts: the image
// "PlayerTestScripts.dll", linked only into the test player and into DataBuilder in test builds.
// Each behaviour prints one line per message it receives, so that a run's output shows the
// order in which the engine delivered them.
//
//   PlayerTests.MessageRecorder  prints "<game object> MessageRecorder <message>" for Awake,
//                                OnEnable, Start, FixedUpdate, Update, LateUpdate, OnDisable and
//                                OnDestroy (the three updates for its first three frames only).
//   PlayerTests.Toggler          in its second Update disables the MessageRecorder on its game
//                                object, and enables it again in its fourth.
//   PlayerTests.Builder          adds components by script type in its Start
//                                (BuilderTestScripts.cpp).
//   PlayerTests.ResourceReader   in Start loads resources by path and type and prints what it
//                                found ("ResourceReader ..." lines), then makes a
//                                PlayerTests.Tally scriptable object, which prints "Tally Awake".
inline constexpr const char* kPlayerTestScriptsImage = "PlayerTestScripts.dll";
inline constexpr const char* kPlayerTestScriptsNamespace = "PlayerTests";
