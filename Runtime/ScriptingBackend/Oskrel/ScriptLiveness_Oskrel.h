#pragma once
// The scripting runtime's side of the unused-asset collection: which script objects standing for
// engine objects are reachable from the runtime's roots (static fields) and from the behaviours
// the collection reaches. Installed while the scripting runtime runs.
void InstallScriptLiveness();
void RemoveScriptLiveness();
