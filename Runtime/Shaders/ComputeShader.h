#pragma once
// A compute shader as the graphics device uses it: an asset with kernels, whose values and
// buffers are set by property ID before a kernel is dispatched over thread groups.
//
//   shader->SetValueParam(vertexCountID, 4, &count);
//   shader->SetBufferParam(kernel, inputID, buffer->GetComputeBufferID());
//   shader->Dispatch(kernel, groups, 1, 1);
//
// There are no compiled kernels yet (the shader subsystem's class takes this one's place), so a
// shader has no kernels unless given a count, and a dispatch runs nothing once its arguments are
// checked.
#include <cstdint>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

class ComputeShader : public NamedObject
{
    DECLARE_OBJECT_CLASS(ComputeShader, NamedObject)

    static constexpr uint32_t kMaxThreadGroups = 65535;

    ComputeShader(MemLabelId label, ObjectCreationMode mode);
    ~ComputeShader() override;

    int GetKernelCount() const { return m_KernelCount; }
    // Kernels without names (names given later with SetKernelName).
    void SetKernelCount(int count);
    // The name the kernel is found by; a kernel index out of range is reported.
    void SetKernelName(int kernel, const char* name);
    // The index of the kernel of that name, or -1 with the error "Kernel '<name>' not found".
    int FindKernel(const char* name) const;

    void SetValueParam(int32_t name, uint32_t size, const void* data);
    // A kernel index out of range is reported and nothing is bound.
    void SetBufferParam(int kernel, int32_t name, uint32_t bufferHandle);
    // Reports a bad kernel index, a zero group count and a count above kMaxThreadGroups.
    void Dispatch(int kernel, uint32_t x, uint32_t y, uint32_t z);

private:
    bool CheckKernel(int kernel) const;

    int m_KernelCount = 0;
    dynamic_array<core::string> m_KernelNames;
};
