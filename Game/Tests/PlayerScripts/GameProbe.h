#pragma once
// PlayerTests.GameProbe (in "PlayerTestScripts.dll"): looks at the game's behaviours of the
// sample map from outside, in the player, and prints what it finds ("GameProbe ..." lines):
// in Start the sides found by tag, their resources, supply and task managers, the pool, and a
// walker taken from the pool by its prefab's resources path, given back and taken again; in
// its first Update it adds the red side's units to it, hits and removes a walker and starts the
// blue side's tasks; in its third it surveys the battle map (BattleMapSurvey.h); in its fourth it
// reports how many times the blue task manager ticked since its second. It also puts up an
// interface camera with a button "Play" over the whole view and reports the button's pressed and
// clicked events ("GameProbe Play pressed <count>"), and a marker "Corner" anchored 10 units
// inside the safe area's left edge and the view's top edge, whose position it reports whenever it
// has moved ("GameProbe Corner at <x> <y>"), and lays a text out in the interface font read from
// the resources. From its fifth Update an autocannon and a howitzer taken from the resources aim
// at a walker and fire each frame until both a gun hit and a shell hit have reached it, which it
// reports once. Next to itself it starts the factory delivery probe (FactoryDelivery.h).
inline constexpr const char* kGameProbeClassName = "GameProbe";
