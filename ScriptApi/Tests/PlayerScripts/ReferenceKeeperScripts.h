#pragma once
// A script behaviour whose stored fields hold objects of two classes by reference:
// PlayerTests.ReferenceKeeper (in "PlayerTestScripts.dll") keeps a PlayerTests.Payload twice and
// a PlayerTests.Marker once, so its stored registry lists two entries of different classes. Its
// Awake prints what arrived:
//
//   "<game object> ReferenceKeeper Awake payload=700/kept marker=0.25/red same=True"
//
// DataBuilder fills a new instance through "FillForBundle" (GameObject partner, unused), as it
// does the FieldReporter, before it writes the behaviour into a scene.
inline constexpr const char* kReferenceKeeperClassName = "ReferenceKeeper";
