#pragma once
// A particle system described in JSON (`Content/Particles/<name>.json`): the main settings and
// each module's settings under the module's stored name, every field under its stored name.
// Every field may be left out (its default stays); values outside a setting's range are refused,
// not clamped.
//
//   {"name": "MuzzleFlash",                              (default: the file's name)
//    "main": {"lengthInSec": 0.2, "looping": false, "startDelay": 0, "simulationSpeed": 1,
//             "stopAction": 0, "cullingMode": 0, "moveWithTransform": 0, "scalingMode": 1,
//             "ringBufferMode": 0, "ringBufferLoopRange": [0, 1], "randomSeed": 0, ...},
//    "InitialModule": {"startLifetime": {"minMaxState": "twoConstants", "minScalar": 0.05, "scalar": 0.1},
//                      "startColor": [1, 0.8, 0.4, 1], "maxNumParticles": 50, ...},
//    "EmissionModule": {"rateOverTime": 0,
//                       "m_Bursts": [{"time": 0, "countCurve": 20, "cycleCount": 1,
//                                     "repeatInterval": 0.01, "probability": 1}]},
//    "UVModule": {"enabled": true, "tilesX": 2, "tilesY": 2, ...},
//    "SizeModule": {"enabled": true, "curve": {"minMaxState": "curve", "scalar": 2, "maxCurve": [...]}},
//    "ColorModule": {"enabled": true, "gradient": {"minMaxState": "gradient", "maxGradient": {...}}},
//    "ClampVelocityModule": {"enabled": true, "magnitude": 2, "dampen": 0.5}, ...
//    "NoiseModule": {"enabled": true, "strength": 0.5, "frequency": 0.8, "octaves": 2, "quality": 2,
//                    "scrollSpeed": 0.3, "sizeAmount": 0.2, ...},
//    "ExternalForcesModule": {"enabled": true, "multiplierCurve": 1, "influenceMask": -1},
//    "CollisionModule": {"enabled": true, "type": "planes" | "world", "quality": "high" | "medium" | "low",
//                        "m_Bounce": 0.5, "collisionMessages": false, "collidesWith": -1, ...},
//    "TriggerModule": {"inside": "ignore" | "kill" | "callback", "outside", "enter", "exit", ...},
//    "SubModule": {"enabled": true, "subEmitters": [{"emitter": "Sparks", "type": "birth" | "collision" |
//                  "death" | "trigger" | "manual", "inherit": ["color", "size", "rotation", "lifetime",
//                  "duration"], "emitProbability": 1}]},
//    "TrailModule": {"mode": "particles" | "ribbon", "ratio", "lifetime", "minVertexDistance", ...},
//    "ShapeModule": {"enabled": true}, ...}
//
// A curve setting is a number (a constant) or {"minMaxState": "constant" | "curve" | "twoCurves" |
// "twoConstants", "scalar", "minScalar", "maxCurve": [keys], "minCurve": [keys]} with keys
// {"time", "value", "inSlope", "outSlope"} (slopes default to the straight line to the
// neighbours). A colour setting is [r, g, b, a] or {"minMaxState": "color" | "gradient" |
// "twoColors" | "twoGradients" | "randomColor", "minColor", "maxColor", "minGradient",
// "maxGradient"}, a gradient {"mode": "blend" | "fixed", "colorKeys": [{"time", "color": [r, g, b]}],
// "alphaKeys": [{"time", "alpha"}]} of 2 to 8 keys of each kind.
#include <string>
#include <vector>

class ParticleSystem;

// Fills the system's settings from the description's text; shown names the file in refusals.
// False with the file, the field ("EmissionModule.m_Bursts[1].time") and the reason.
bool ReadParticleSystemDescription(const std::string& text, const std::string& shown, const std::string& fallbackName,
                                   ParticleSystem& system, std::string& name, std::string& error);
// The same, also giving the emitter names of the sub-emitter entries, one per entry in order, for
// the caller to resolve (the systems are null until then).
bool ReadParticleSystemDescription(const std::string& text, const std::string& shown, const std::string& fallbackName,
                                   ParticleSystem& system, std::string& name, std::vector<std::string>& subEmitters,
                                   std::string& error);
