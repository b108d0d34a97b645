#pragma once
// How a described particle system is drawn: the "ParticleSystemRenderer" object of a particle
// description (`Content/Particles/<name>.json`), every field under its stored name without "m_";
// "materials" names the materials of slot 0 (particles) and slot 1 (trails) among the content's.
//
//   "ParticleSystemRenderer": {"materials": ["ParticleFire"], "renderMode": "stretched",
//                              "sortMode": "distance", "renderAlignment": "view",
//                              "minParticleSize": 0, "maxParticleSize": 0.5, "lengthScale": 2,
//                              "velocityScale": 0, "cameraVelocityScale": 0, "sortingFudge": 0,
//                              "normalDirection": 1, "pivot": [0, 0, 0], "flip": [0, 0, 0],
//                              "allowRoll": true, "vertexStreams": [0, 1, 3, 4],
//                              "meshes": ["cube"], "enableGPUInstancing": true}
#include <string>
#include <vector>
#include "Platform/Foundation/RapidJson.h"

class ParticleSystemRenderer;

// Whether the description (a JSON object) holds a renderer.
bool HasParticleRendererDescription(const rapidjson::Value& description);
// Fills the renderer's settings; the material names go to materials in slot order, the names of
// the meshes of mesh particles ("meshes": up to four of the content's meshes or generated shapes)
// to meshes. False with the file, the field and the reason.
bool ReadParticleRendererDescription(const rapidjson::Value& description, const std::string& shown,
                                     ParticleSystemRenderer& renderer, std::vector<std::string>& materials,
                                     std::string& error, std::vector<std::string>* meshes = nullptr);
