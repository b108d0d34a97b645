#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"

ComputeShader::ComputeShader(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

ComputeShader::~ComputeShader() = default;

void ComputeShader::SetKernelCount(int count)
{
    m_KernelCount = count < 0 ? 0 : count;
    m_KernelNames.resize_initialized(size_t(m_KernelCount));
}

void ComputeShader::SetKernelName(int kernel, const char* name)
{
    if (!CheckKernel(kernel))
        return;
    m_KernelNames[size_t(kernel)] = name != nullptr ? name : "";
}

int ComputeShader::FindKernel(const char* name) const
{
    const char* wanted = name != nullptr ? name : "";
    for (size_t i = 0; i < m_KernelNames.size(); ++i)
        if (!m_KernelNames[i].empty() && m_KernelNames[i] == wanted)
            return int(i);
    TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Kernel '%s' not found", wanted);
    return -1;
}

bool ComputeShader::CheckKernel(int kernel) const
{
    if (kernel >= 0 && kernel < m_KernelCount)
        return true;
    TEVRA_LOG_ERROR("Kernel index (%i) out of range", kernel);
    return false;
}

void ComputeShader::SetValueParam(int32_t /*name*/, uint32_t /*size*/, const void* /*data*/)
{
    // Values are kept by the compiled kernels' parameter blocks, which do not exist yet.
}

void ComputeShader::SetBufferParam(int kernel, int32_t /*name*/, uint32_t /*bufferHandle*/)
{
    CheckKernel(kernel);
}

void ComputeShader::Dispatch(int kernel, uint32_t x, uint32_t y, uint32_t z)
{
    if (!CheckKernel(kernel))
        return;
    if (x == 0 || y == 0 || z == 0)
    {
        TEVRA_LOG_ERROR("Thread group size must be above zero");
        return;
    }
    if (x > kMaxThreadGroups || y > kMaxThreadGroups || z > kMaxThreadGroups)
    {
        TEVRA_LOG_ERROR("Thread group count is above the maximum allowed limit. Maximum allowed thread group count is "
                        "65535.");
        return;
    }
}

template <class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(ComputeShader, 72, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)
