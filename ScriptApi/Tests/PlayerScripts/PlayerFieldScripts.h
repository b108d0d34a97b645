#pragma once
// A script behaviour whose stored fields the test bundle fills: PlayerTests.FieldReporter (in
// "PlayerTestScripts.dll") prints in Awake, on one line, every field it received:
//
//   "<game object> FieldReporter Awake count=41 title=Walker weights=0.5,1,1.5
//    path=(0,2,-3);(1,2,-3) settings=0.75/6 partner=Torso payload=900/held
//    curve=(0,0);(2,4)@1=2"
//
// DataBuilder calls its method "FillForBundle" (GameObject partner) on a new instance, which sets
// those values, before it writes the behaviour into a scene.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace PlayerTests
{
// PlayerTests.Payload: a serializable class, held by reference.
struct Payload : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t value;
    osk::Ref<osk::String> label;
};
} // namespace PlayerTests

inline constexpr const char* kFieldReporterClassName = "FieldReporter";
inline constexpr const char* kFieldReporterFillMethod = "FillForBundle";
