#pragma once
// Identification of this build: the engine version, the source branch and the revision.
#include "Runtime/Core/CoreString.h"

// The engine's version text, in the form the engine writes into built data.
inline constexpr char kEngineVersionText[] = "2019.2.21v1";
// The source branch and revision this build was made from.
inline constexpr char kBuildBranchText[] = "main";
inline constexpr char kBuildRevisionText[] = "tevra-2019.2.21";

// The build's branch text.
core::string GetBuildBranch();
// The version text, a blank and the revision in parentheses: "2019.2.21v1 (<revision>)".
core::string GetFullVersion();
