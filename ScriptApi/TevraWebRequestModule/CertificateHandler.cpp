/*
 * Lets a script subclass decide on a server certificate and releases the native handler behind the
 * script object. A question from the native side enters at ValidateCertificateNative, which passes
 * the bytes to the receiver's ValidateCertificate and returns its answer unchanged. Release goes
 * through Dispose, directly or from Finalize, with m_Ptr as the guard against a second release.
 */
#include "ScriptApi/TevraWebRequestModule/CertificateHandler.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/SharedInternalsModule/BindingsAttributes.h"
#include "ScriptApi/TevraWebRequestModule/TevraWebRequestModuleImage.h"

namespace TevraEngine::Networking
{
namespace
{
InternalCall<void (*)(osk::Object*)> s_CertificateHandlerRelease("TevraEngine.Networking.CertificateHandler::Release()");

void CertificateHandlerNativeHeader(osk::Object* attribute)
{
    Bindings::NativeHeaderAttribute::Ctor(static_cast<Bindings::NativeHeaderAttribute*>(attribute),
                                          osk::NewString("Modules/TevraWebRequest/Public/CertificateHandler.h"));
}
} // namespace

// The parameter is unnamed because the answer does not depend on it: a class that does not
// override this method refuses whatever certificate it is shown.
bool CertificateHandler::ValidateCertificate(osk::Array*)
{
    return false;
}

bool CertificateHandler::ValidateCertificateNative(osk::Array* certificateData)
{
    // Dispatches on the receiver's runtime class. A plain C++ call would end in the base method
    // above and give false even where a script subclass overrides it.
    return osk::CallVirtual<&CertificateHandler::ValidateCertificate>(this, certificateData);
}

void CertificateHandler::Dispose()
{
    if (m_Ptr == 0)
        return;
    // The call takes the script object rather than the handle, so m_Ptr keeps its value until the
    // call has returned.
    s_CertificateHandlerRelease.Resolve()(this);
    m_Ptr = 0;
}

void CertificateHandler::Finalize(osk::Object* self)
{
    // An exception has nowhere to go on the finaliser thread.
    try
    {
        static_cast<CertificateHandler*>(self)->Dispose();
    }
    catch (const osk::ScriptException&)
    {
    }
}

OSK_DEFINE_CLASS(CertificateHandler, kTevraWebRequestModuleImageName, "TevraEngine.Networking")
{
    d.Finalizer(&CertificateHandler::Finalize);
    d.Attribute(&Bindings::NativeHeaderAttribute::GetClass, &CertificateHandlerNativeHeader);
    OSK_FIELD(m_Ptr, osk::TypeIs(osk::IntPtrClass), osk::kNotSerialized);
    // The virtual mark is what lets a subclass replace this method; the dispatch in
    // ValidateCertificateNative relies on it.
    OSK_METHOD(ValidateCertificate, "certificateData", osk::kVirtual);
    OSK_METHOD(ValidateCertificateNative, "certificateData", osk::kPrivate);
    OSK_METHOD(Dispose);
}
} // namespace TevraEngine::Networking
