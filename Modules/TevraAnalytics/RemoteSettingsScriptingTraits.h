#pragma once
// Transfer kind 13 of the script-field serialization: the serialized fields of a script object
// read from a remote-settings map (what a remote config subscription points at), each field from
// the member of its name, nested values from nested maps. It only reads, logs nothing, and is
// built like the JSON reading kind: the same table of types, entry functions that follow the JSON
// reader's step for step over a RemoteSettingsRead.
//
// Registration adds the table's creation to the callbacks run once the script assemblies are
// loaded and the kind-13 command lists to every script class's serialization cache; no entry
// point of this build starts a kind-13 transfer. A transfer runs the class's kind-13 commands
// (RunScriptObjectCommands) over a reader whose current map is the subscription's, holding the
// store's mutex while it reads.
#include <cstdint>

struct TransferFunctionScriptingTraits;

inline constexpr uint16_t kTransferKindRemoteSettingsRead = 13;

TransferFunctionScriptingTraits* CreateRemoteSettingsReadScriptingTraits();

// Once each, by the analytics module's initialisation and cleanup. Unregistering leaves a table
// already made in place.
void RegisterRemoteSettingsTransferKind();
void UnregisterRemoteSettingsTransferKind();
