#pragma once
// The process-wide request for the device's advertising identifier and tracking setting, read
// from the platform and handed to waiting listeners. Used from the analytics worker and the main
// thread; every field is guarded by the record's mutex.
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"

class AdvertisingIdentifierListener
{
public:
    virtual void OnAdvertisingIdentifier(const core::string& identifier, bool trackingEnabled,
                                         const core::string& errorText) = 0;

protected:
    ~AdvertisingIdentifierListener() = default;
};

class AdvertisingIdentifierRequest
{
public:
    enum State
    {
        kStateNotRequested = 0,
        kStateUnavailable = 1, // the platform's service could not be asked
        kStateAvailable = 2,
    };
    // A request older than this no longer blocks a new read from the platform.
    static constexpr float kPendingTimeout = 120.0f;

    // Reads the identifier from the platform into the request (through SetIdentifier); false
    // when the service could not be asked.
    typedef bool (*FetchFunction)(AdvertisingIdentifierRequest& request);
    // Seconds since start-up.
    typedef double (*TimeFunction)();

    AdvertisingIdentifierRequest();
    AdvertisingIdentifierRequest(FetchFunction fetch, TimeFunction time);
    AdvertisingIdentifierRequest(const AdvertisingIdentifierRequest&) = delete;
    AdvertisingIdentifierRequest& operator=(const AdvertisingIdentifierRequest&) = delete;

    // Queues the listener (may be null), reads the identifier from the platform unless a request
    // younger than 120 seconds is pending, then notifies every waiting listener in the order
    // they were added and empties the list. True unless the service is unavailable.
    bool Request(AdvertisingIdentifierListener* listener);

    // The platform's answer, stored under the mutex.
    void SetIdentifier(const char* identifier, bool trackingEnabled, const char* errorText = "");

    core::string GetIdentifier() const;
    bool IsTrackingEnabled() const;
    core::string GetErrorText() const;
    int GetState() const;

private:
    core::string m_Identifier;
    bool m_TrackingEnabled = false;
    core::string m_ErrorText;
    float m_LastRequestTime = 0.0f;
    int m_RequestPending = 0;
    int m_State = kStateNotRequested;
    dynamic_array<AdvertisingIdentifierListener*> m_WaitingListeners;
    mutable Mutex m_Mutex;
    FetchFunction m_Fetch;
    TimeFunction m_Time;
};

AdvertisingIdentifierRequest& GetAdvertisingIdentifierRequest();
