// Remote configuration documents and stored analytics values, as the analytics service gets them
// from its server and from the previous launch: the first byte chooses the reader (the
// configuration store with the remote-settings reader over its "prefs" map, the connect entry's records, the service's analytics entry, the stored
// persistent values). Any bytes are read or refused, never overrun; what the persistent values
// read writes out and reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/TevraAnalytics/AnalyticsConfigRecords.h"
#include "Modules/TevraAnalytics/AnalyticsPersistentValues.h"
#include "Modules/TevraAnalytics/RemoteConfigStore.h"
#include "Modules/TevraAnalytics/RemoteSettingsRead.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/StringTransfer.h"

namespace
{
bool AnalyticsConfigFuzzStarted()
{
    FuzzStartRuntime();
    return true;
}

void AnalyticsConfigFuzzOnKey(void* userData, const char* key, JSONRead& reader, bool, bool present)
{
    if (!present)
        return;
    AnalyticsCoreConfig::ConfigValue* config = static_cast<AnalyticsCoreConfig::ConfigValue*>(userData);
    reader.Transfer(*config, key);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = AnalyticsConfigFuzzStarted();
    (void)started;
    if (size < 1)
        return 0;
    const core::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] & 3)
    {
        case 0:
        {
            RemoteConfigStore* store = RemoteConfigStore::Create();
            AnalyticsCoreConfig::ConfigValue config;
            store->RegisterKeyCallback("connect", &AnalyticsConfigFuzzOnKey, &config);
            RemoteConfigStore::ApplyConfig(store, text, true, true, 200);
            RemoteConfigStore::ApplyConfig(store, text, true, true, 200); // unchanged the second time
            // What a subscription to "prefs" would read its script object's fields from.
            {
                Mutex::AutoLock lock(store->GetMutex());
                if (const ConfigValues* prefs = FindObject(store->GetValues(), "prefs"))
                {
                    RemoteSettingsRead reader(*prefs);
                    int64_t number = 0;
                    double real = 0;
                    core::string textValue;
                    Vector3f vector(0, 0, 0);
                    ColorRGBA32 colour(0, 0, 0, 0);
                    LayerMask mask;
                    std::vector<int32_t> numbers;
                    std::vector<Vector3f> vectors;
                    reader.Transfer(number, "number");
                    reader.Transfer(real, "real");
                    reader.Transfer(textValue, "text");
                    reader.Transfer(vector, "vector");
                    reader.Transfer(colour, "colour");
                    reader.Transfer(mask, "mask");
                    reader.TransferArray(numbers, "numbers");
                    reader.TransferArray(vectors, "vectors");
                    // The native-valued forms: gradient keys as 32-bit colours, curves with
                    // their key arrays inside the value.
                    Gradient gradient;
                    AnimationCurve curve;
                    std::vector<Gradient> gradients;
                    reader.Transfer(gradient, "gradient");
                    reader.Transfer(curve, "curve");
                    reader.TransferArray(gradients, "gradients");
                }
            }
            store->UnregisterKeyCallback("connect", &AnalyticsConfigFuzzOnKey, &config);
            RemoteConfigStore::Release(store);
            break;
        }
        case 1:
        {
            AnalyticsCoreConfig::ConfigValue config;
            JSONRead reader(text.c_str());
            config.Transfer(reader);
            // The delay lists never empty and never take zeros.
            if (config.appRunningTimeoutInSec.empty() || config.session.dispatchRetryInSec.empty())
                __builtin_trap();
            for (int32_t delay : config.session.dispatchRetryInSec)
                if (delay == 0)
                    __builtin_trap();
            break;
        }
        case 2:
        {
            AnalyticsServiceConfig::ConfigValue service;
            JSONRead reader(text.c_str());
            service.Transfer(reader);
            break;
        }
        default:
        {
            TevraEngine::Analytics::PersistentValues values;
            TevraEngine::Analytics::ParseValues(values, text);
            const core::string written = TevraEngine::Analytics::SerializeValues(values);
            TevraEngine::Analytics::PersistentValues again;
            TevraEngine::Analytics::ParseValues(again, written);
            if (TevraEngine::Analytics::SerializeValues(again) != written)
                __builtin_trap();
            break;
        }
    }
    return 0;
}
