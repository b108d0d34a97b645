/*
 * Passes the script side's release straight to AsyncOperation::ReleaseFromScripts, which receives
 * null as well.
 */
#include "Runtime/Export/Scripting/AsyncOperationScripting.h"
#include "Runtime/PreloadManager/AsyncOperation.h"

namespace AsyncOperationScripting
{
void Release(AsyncOperation* operation)
{
    AsyncOperation::ReleaseFromScripts(operation);
}
} // namespace AsyncOperationScripting
