#pragma once
// TevraEngine.Networking.CertificateHandler: what decides whether a server certificate that the
// platform's trust did not settle is accepted. The base class accepts nothing; only a subclass
// that overrides ValidateCertificate can accept a certificate. The native TLS layer asks through
// ValidateCertificateNative with the peer certificate's bytes.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine::Networking
{
struct CertificateHandler : osk::Object
{
    OSK_CLASS(osk::Object);

    intptr_t m_Ptr; // the native handler; 0 once released

    // Overridable; the base class's answer is false.
    bool ValidateCertificate(osk::Array* certificateData);
    // Called by the engine by name: the receiver's own ValidateCertificate.
    bool ValidateCertificateNative(osk::Array* certificateData);
    // Releases the native handler once; disposing again does nothing.
    void Dispose();
    // Disposes; runs on the collector's finaliser thread.
    static void Finalize(osk::Object* self);
};
} // namespace TevraEngine::Networking
