#pragma once
// Game.VertexWave: ripples its own mesh by moving each vertex along z on a sine wave whose phase
// steps from one vertex index to the next. It works (and its clock runs) only while the mesh is
// visible to some camera. Normals and bounds are left as they were.
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct VertexWave : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    float amplitude; // z displacement at the crest
    float speed;     // radians of phase per second
    float phaseStep; // phase added per vertex index
    float time;      // seconds accumulated while visible
    osk::Ref<TevraEngine::Renderer> renderer;
    osk::Ref<osk::Array> baseVertices; // Vector3[], the mesh as it was at start
    osk::Ref<TevraEngine::Mesh> mesh;  // the object's own instance

    void Ctor();
    void Initialise();
    void Animate();

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game
