#pragma once
// The two application directories the engine writes to.
#include "Runtime/Core/CoreString.h"

// The user's documents directory, created with its missing parents when needed; empty when the
// platform gives none or it cannot be created.
core::string GetPersistentDataPath();
// The user's caches directory, under the same rules.
core::string GetTemporaryCachePath();
