#include "Modules/TevraWebRequest/Public/CertificateHandler.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingBindingTypes.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

bool CertificateHandler::Validate(TlsListRef)
{
    return false;
}

void CertificateHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TEVRA_DELETE(this, kMemWebRequest);
}

namespace
{
void CertificateHandler_CUSTOM_Release(osk::Object* self)
{
    if (self == nullptr)
        osk::RaiseArgumentNullException("_tevra_self");
    // The native handler is the script object's first field.
    intptr_t handle = 0;
    memcpy(&handle, reinterpret_cast<const uint8_t*>(self) + sizeof(osk::Object), sizeof(handle));
    if (handle != 0)
        reinterpret_cast<CertificateHandler*>(handle)->Release();
}
} // namespace

void RegisterCertificateHandlerBindings()
{
    const InternalCallEntry binding =
        MakeInternalCallEntry("TevraEngine.Networking.CertificateHandler::Release", &CertificateHandler_CUSTOM_Release);
    Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
}
