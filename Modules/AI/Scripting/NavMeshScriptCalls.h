#pragma once
// What the navigation manager calls on the script side.

// TevraEngine.AI.NavMesh.Internal_CallOnNavMeshPreUpdate, at the start of each navigation update;
// nothing when scripting is not running or the navigation script module is not loaded.
void CallNavMeshPreUpdate();
