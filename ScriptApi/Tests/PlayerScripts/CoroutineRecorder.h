#pragma once
// A behaviour of "PlayerTestScripts.dll" whose Start is a coroutine, to show in a player run when
// each wait resumes against the frame's updates:
//
//   PlayerTests.CoroutineRecorder  prints "<game object> CoroutineRecorder <what>": "Update <n>"
//                                  and "FixedUpdate <n>" for its first five frames, and the
//                                  coroutine's "begins", "after null", "after seconds" (a wait of
//                                  0.05 s) and "after fixed update".
inline constexpr const char* kCoroutineRecorderClass = "CoroutineRecorder";
