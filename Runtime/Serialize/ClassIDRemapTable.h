#pragma once
// Former class IDs of registered classes mapped to their current ID, so that objects stored
// under an ID a class no longer has load as that class. Built once at engine start, before any
// file opens, from the classes' former-class-ID attributes; emptied at shutdown.
//
//   BuildClassIDRemapTable();
//   int32_t classID = RemapClassID(storedClassID);
#include <cstdint>

// Walks the registered classes in runtime type-index order; a later class naming the same former
// ID wins.
void BuildClassIDRemapTable();
void ClearClassIDRemapTable();
// -1 for a negative ID; the current ID of a former one; else the ID itself.
int32_t RemapClassID(int32_t classID);
