#pragma once
// The core's cache of names: one stored copy of each name text that engine code asks for by
// text, so that equal names share one pointer. The map is created on the first name stored. A
// load that replaces the scenes empties it (CleanupAfterSceneLoad): the names of the replaced
// scenes' objects are not wanted any more, so pointers taken before then must not be kept
// across a scene load. Main thread only.
//
//   const char* name = GetCachedName("Turret");   // the same pointer for every "Turret"
//   ClearNameCache();                              // every pointer handed out is gone
#include <cstddef>

// The stored copy of the text (stored now when it was not); null for null.
const char* GetCachedName(const char* name);
// Names stored; 0 while the map has not been created.
size_t GetNameCacheSize();
// Frees every stored name; the map itself stays for the next ones.
void ClearNameCache();
