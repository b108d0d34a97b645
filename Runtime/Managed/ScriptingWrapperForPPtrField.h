#pragma once
// The script object for an engine object reference read from a script field.
//
//   ScriptingObjectPtr value = Scripting::GetScriptingWrapperForPPtrField(instanceID, transfer.GetFlags());
//
// Without kTransferDeferredReferences in the options the object is resolved by instance ID and
// loaded as needed. With it (reading on the loading thread) nothing is loaded: an object in the
// instance-ID table, else one the persistent manager is producing or can produce from a file
// that is already open, else null.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

namespace Scripting
{
ScriptingObjectPtr GetScriptingWrapperForPPtrField(int32_t instanceID, uint32_t transferOptions);
}
