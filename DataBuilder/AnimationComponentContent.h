#pragma once
// The settings of a legacy animation component made from the content (an "Animation" entry of a
// prefab's, child's or map object's "components"). Every stored field has its setting:
//   "clips" ["animations/<name>", ...] (1 to 64 clips by their resources path, none twice; each
//   state is named after its clip), "clip" (the default clip, one of "clips"), "wrapMode"
//   ("default", "once", "loop", "pingPong" or "clampForever": for clips that keep the default),
//   "playAutomatically" and "animatePhysics" (true or false), "cullingType" ("alwaysAnimate" or
//   "basedOnRenderers").
//
//   if (!SetAnimationValue(*animation, name, value, look, error)) ... refuse the setting
//   ... once every setting is made: CheckAnimationSettings(description, error)
#include <string>
#include "Platform/Foundation/RapidJson.h"

class Animation;
class ContentLookBuilder;

// One setting; false with the reason for a name the component does not have, a value it does not
// take or a clip the content does not hold.
bool SetAnimationValue(Animation& animation, const std::string& name, const rapidjson::Value& value,
                       ContentLookBuilder& look, std::string& error);

// The whole entry, after every setting: false with the reason for a component without clips or with
// a default clip outside its clips (the player would log "Default clip could not be found in
// attached animations list." and play nothing).
bool CheckAnimationSettings(const rapidjson::Value& description, std::string& error);
