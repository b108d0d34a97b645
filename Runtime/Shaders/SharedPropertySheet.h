#pragma once
// A property sheet that several owners share, counted by reference: the render thread keeps the
// sheet alive while it applies it, after the owner that made it has let it go. Made with one
// reference; the release of the last one destroys it.
//
//   SharedPropertySheet* sheet = SharedPropertySheet::Create(kMemShader);
//   sheet->SetFloat(glossiness, 0, 0.5f);
//   device.SetShaderPropertiesShared(*sheet);
//   sheet->Release();
#include <atomic>
#include "Runtime/Shaders/ShaderPropertySheet.h"

class SharedPropertySheet : public ShaderPropertySheet
{
public:
    static SharedPropertySheet* Create(MemLabelId label);

    // Any thread.
    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const;
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

private:
    explicit SharedPropertySheet(MemLabelId label) : ShaderPropertySheet(label), m_Label(label) {}
    ~SharedPropertySheet() override = default;

    mutable std::atomic<int> m_RefCount{1};
    MemLabelId m_Label;
};
