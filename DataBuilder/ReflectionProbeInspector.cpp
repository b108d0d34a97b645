/*
 * Fills a temporary probe from the stored bytes through the engine's own transfer and prints its
 * settings as one line. The order matters: register, reset, transfer, look for a read error,
 * repair with CheckConsistency, and only then call the getters. The line therefore shows the
 * values after the repair. The probe is destroyed whether or not the read succeeded.
 */
#include "DataBuilder/ReflectionProbeInspector.h"
#include <cstdio>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// The number comes from stored data, so its range is checked before it is used as an index: 2
// gives "custom", 3 or -1 gives "unknown".
const char* ReflectionProbeModeName(int32_t mode)
{
    static const char* const kNames[] = {"baked", "real-time", "custom"};
    return mode >= 0 && mode <= 2 ? kNames[mode] : "unknown";
}

const char* ReflectionProbeRefreshName(int32_t mode)
{
    static const char* const kNames[] = {"on awake", "every frame", "via scripting"};
    return mode >= 0 && mode <= 2 ? kNames[mode] : "unknown";
}
} // namespace

std::string DescribeStoredReflectionProbe(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    ReflectionProbe* probe = NewObjectUnregistered<ReflectionProbe>();
    Object::AllocateInstanceIDAndRegister(probe);
    // Comes before the transfer, so that a field the transfer leaves alone holds its reset value.
    probe->Reset();
    SafeBinaryRead reader(tree, bytes, size, kTransferNoHierarchyLinks | (bigEndian ? kTransferSwapEndian : 0u));
    probe->VirtualTransfer(reader);
    std::string account;
    if (reader.HasError())
        account = "reflection probe: its data could not be read";
    else
    {
        probe->CheckConsistency();
        const Vector3f& box = probe->GetBoxSize();
        const Vector3f& offset = probe->GetBoxOffset();
        char line[512];
        // snprintf cuts the text at 511 characters rather than write past the buffer.
        std::snprintf(line, sizeof(line),
                      "reflection probe: %s, %s, refresh %s, slicing %d, resolution %d, box (%g, %g, %g) at offset "
                      "(%g, %g, %g)%s, clip %g to %g, intensity %g, importance %d",
                      probe->GetProbeType() == kReflectionProbeCube ? "cube" : "card",
                      ReflectionProbeModeName(probe->GetMode()), ReflectionProbeRefreshName(probe->GetRefreshMode()),
                      probe->GetTimeSlicingMode(), probe->GetResolution(), box.x, box.y, box.z, offset.x, offset.y,
                      offset.z, probe->GetBoxProjection() ? ", box projection" : "", probe->GetNearClip(),
                      probe->GetFarClip(), probe->GetIntensityMultiplier(), int(probe->GetImportance()));
        account = line;
    }
    // account holds its own copy of the text, so it outlives the probe.
    DestroySingleObject(probe);
    return account;
}
