/*
 * Fetches the advertising identifier through a replaceable function, holds the result under a
 * mutex and reports it to waiting listeners. Request queues its listener and decides under the
 * lock whether to fetch, runs the fetch unlocked, then locks again to deliver the values held. The
 * fetch function receives this object, so it can store its result through SetIdentifier, which
 * takes the lock itself.
 */
#include "PlatformDependent/iPhonePlayer/AdvertisingIdentifierRequest.h"
#include <utility>
#include "PlatformDependent/iPhonePlayer/DeviceIdentifiers.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

AdvertisingIdentifierRequest::AdvertisingIdentifierRequest()
    : AdvertisingIdentifierRequest(&FetchAdvertisingIdentifier, &GetTimeSinceStartup)
{
}

AdvertisingIdentifierRequest::AdvertisingIdentifierRequest(FetchFunction fetch, TimeFunction time)
    : m_Identifier(kMemString), m_ErrorText(kMemString), m_WaitingListeners(kMemDefault), m_Fetch(fetch), m_Time(time)
{
}

bool AdvertisingIdentifierRequest::Request(AdvertisingIdentifierListener* listener)
{
    bool fetchNow;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (listener != nullptr)
            m_WaitingListeners.push_back(listener);

        const float now = static_cast<float>(m_Time != nullptr ? m_Time() : 0.0);
        // An unfinished request stops blocking new fetches once more than kPendingTimeout has
        // passed; exactly that long still counts as pending. Without a time function now is 0 on
        // each call, so no time appears to pass.
        if (m_RequestPending != 0 && now - m_LastRequestTime > kPendingTimeout)
            m_RequestPending = 0;
        // The flag is tested and set within one locked section, so two threads arriving together
        // cannot both start a fetch.
        fetchNow = m_RequestPending == 0;
        if (fetchNow)
        {
            m_RequestPending = 1;
            m_LastRequestTime = now;
        }
    }

    // The platform is asked without the lock, so that other requests meanwhile see the pending
    // flag and answer with the values already held.
    if (fetchNow)
    {
        // Having no fetch function counts as a failed fetch.
        const bool fetched = m_Fetch != nullptr && m_Fetch(*this);
        Mutex::AutoLock lock(m_Mutex);
        m_State = fetched ? kStateAvailable : kStateUnavailable;
        m_RequestPending = 0;
    }

    Mutex::AutoLock lock(m_Mutex);
    // Listeners may queue new requests while they are called; they wait for the next pass.
    dynamic_array<AdvertisingIdentifierListener*> waiting(kMemDefault);
    // Taking the whole list tells a listener once per queued entry, by whichever call gets here
    // first, even one that did not fetch.
    waiting.swap(m_WaitingListeners);
    // The lock stays held during the callbacks, so no other thread can change the values between
    // two listeners, but a slow listener also holds up the getters.
    for (AdvertisingIdentifierListener* waitingListener : waiting)
        waitingListener->OnAdvertisingIdentifier(m_Identifier, m_TrackingEnabled, m_ErrorText);
    return m_State != kStateUnavailable;
}

void AdvertisingIdentifierRequest::SetIdentifier(const char* identifier, bool trackingEnabled, const char* errorText)
{
    Mutex::AutoLock lock(m_Mutex);
    // A null text is stored as an empty string.
    m_Identifier.assign(identifier != nullptr ? identifier : "");
    m_TrackingEnabled = trackingEnabled;
    m_ErrorText.assign(errorText != nullptr ? errorText : "");
}

core::string AdvertisingIdentifierRequest::GetIdentifier() const
{
    Mutex::AutoLock lock(m_Mutex);
    // Copied while locked, so the caller's string is unaffected when another thread replaces the
    // member.
    return core::string(m_Identifier.c_str(), m_Identifier.size(), kMemString);
}

bool AdvertisingIdentifierRequest::IsTrackingEnabled() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_TrackingEnabled;
}

core::string AdvertisingIdentifierRequest::GetErrorText() const
{
    Mutex::AutoLock lock(m_Mutex);
    return core::string(m_ErrorText.c_str(), m_ErrorText.size(), kMemString);
}

int AdvertisingIdentifierRequest::GetState() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_State;
}

namespace
{
RuntimeStatic<AdvertisingIdentifierRequest> s_AdvertisingIdentifierRequest(kMemManager, 16, "", "");
}

AdvertisingIdentifierRequest& GetAdvertisingIdentifierRequest()
{
    return *s_AdvertisingIdentifierRequest;
}
