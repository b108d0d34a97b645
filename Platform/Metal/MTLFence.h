#pragma once
// A fence orders encoders that share memory (heap resources): one encoder updates it, later
// ones wait for it. The layer runs encoders in order, so a fence only counts its updates.
#include <atomic>
#include <cstdint>
#include "Platform/Metal/MTLObject.h"

class MTLDevice;

class MTLFence : public MTLObject
{
public:
    explicit MTLFence(MTLDevice* device) : m_Device(device) {}
    const char* className() const override { return "MTLFence"; }
    const char* protocolName() const override { return "MTLFence"; }
    MTLDevice* device() const { return m_Device; }
    uint32_t updateCount() const { return m_Updates.load(std::memory_order_relaxed); }
    void RecordUpdate() { m_Updates.fetch_add(1, std::memory_order_relaxed); }

private:
    MTLDevice* m_Device;
    std::atomic<uint32_t> m_Updates{0};
};
