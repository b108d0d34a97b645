#pragma once
// An animation clip described in JSON (`Content/Animations/<name>.json`): curves on properties
// other than the transform's, events and the clip's settings. Every field but "curves" or
// "events" (one of them at least) may be left out.
//
//   {"name": "Flash",                   (default: the file's name)
//    "wrapMode": "once",                default, once, loop, pingPong or clampForever (default: default)
//    "legacy": true,                    played on the Animation component (default true)
//    "sampleRate": 30,                  frames per second, above 0 (default 60)
//    "compressed": false,               rotation curves stored compressed (default false)
//    "curves": [{"path": "Muzzle",      the transform path below the animated object ("" itself)
//                "class": "Light",      a component class of the engine, or GameObject
//                "attribute": "m_Intensity",
//                (or "script": "Beacon" and "attribute": "glow.strength": a field of a game script
//                behaviour of that class, "class" left out or "ScriptBehaviour")
//                "tangents": "linear",  flat (default), linear or step: the slopes of keys that give none
//                "keys": [{"time": 0, "value": 0, "inSlope": 0, "outSlope": 0}, ...]}],
//    "events": [{"time": 0.1, "function": "OnFlash", "string": "big", "float": 1.5, "int": 2}]}
//
// Keys come in ascending time, each time once; events are kept in ascending time (those of one
// time in the order written), as the component fires them. Times, values and slopes are finite.
#include <functional>
#include <string>

class AnimationClip;
class ScriptAsset;

// The script asset of a game script class by its name, as the file the clip goes into holds it;
// null with the reason when there is no such class.
using ClipScriptLookup = std::function<ScriptAsset*(const std::string& className, std::string& error)>;

// Fills the clip (a new one) from the description's text; shown names the file in refusals.
// False with the file, the field ("curves[1].keys[2].time") and the reason. Curves on script
// fields need scripts; without it they are refused.
bool ReadAnimationClipDescription(const std::string& text, const std::string& shown, const std::string& fallbackName,
                                  AnimationClip& clip, std::string& error, const ClipScriptLookup* scripts = nullptr);
