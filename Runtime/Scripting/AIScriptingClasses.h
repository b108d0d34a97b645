#pragma once
// The handles on the navigation module's script classes and callbacks ("TevraEngine.AIModule.dll").
//
// The record is rebuilt with the scripting classes, so readers take it from the accessor each
// time they need it.
#include "Runtime/Scripting/ScriptingClassTable.h"

// Entries in record order: kind, namespace, class, method, record field.
// clang-format off
#define TEVRA_AI_SCRIPTING_CLASSES(X) \
    X(kRequiredMethodEntry, "TevraEngine.AI", "NavMesh", "Internal_CallOnNavMeshPreUpdate", navMeshInternal_CallOnNavMeshPreUpdate) \
    X(kOptionalClassEntry, "TevraEngine.AI", "NavMeshBuildSource", nullptr, navMeshBuildSource) \
    X(kOptionalClassEntry, "TevraEngine.AI", "NavMeshTriangulation", nullptr, navMeshTriangulation)
// clang-format on

struct AIScriptingClasses
{
    TEVRA_AI_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_FIELD)
};

// The record, built on first use (its create and destroy functions then join the scripting
// classes' build and clear callbacks). Before the scripting manager exists an all-null record is
// returned and nothing is built or reported.
const AIScriptingClasses& GetAIScriptingClasses();
void CreateAIScriptingClasses();
void DestroyAIScriptingClasses();
// The entries, for what inspects the table as a whole.
const ScriptingClassTableDesc& GetAIScriptingClassesTable();
