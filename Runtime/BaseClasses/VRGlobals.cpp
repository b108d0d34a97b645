#include "Runtime/BaseClasses/VRGlobals.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// The record asks for 16-byte alignment; the stack's head owns a cache line, so it asks for more.
const uint64_t kVRAlignment = 16;
RuntimeStatic<VRFreeNodeStack>
    s_FreeNodes(kMemVR, alignof(VRFreeNodeStack) > kVRAlignment ? alignof(VRFreeNodeStack) : kVRAlignment, "VR",
                "FreeNodeStack");
RuntimeStatic<VRRecord> s_Record(kMemVR, kVRAlignment, "VR", "Record");
} // namespace

VRFreeNodeStack::VRFreeNodeStack(MemLabelId label) : m_Label(label) {}

VRFreeNodeStack::~VRFreeNodeStack()
{
    while (AtomicNode* node = m_Stack.Pop())
        TEVRA_FREE(m_Label, node);
}

VRFreeNodeStack& GetVRFreeNodeStack()
{
    return *s_FreeNodes.Get();
}

VRRecord& GetVRRecord()
{
    return *s_Record.Get();
}
