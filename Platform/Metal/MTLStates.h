/*
 * Wraps each finished descriptor record in an MTLObject that offers only read access to it, so the
 * values stay as they were at construction. The depth-stencil and sampler states own nothing
 * beyond their copy and need no destructor of their own. The pipeline states also hold references
 * to their functions, so their constructors and destructors do the retaining and releasing.
 */
#pragma once
// The layer's state objects. Each keeps a copy of the descriptor it was made from (and retains
// the functions the copy names), so tests can check what the back end asked for.
#include "Platform/Metal/MTLStateDescriptors.h"

class MTLDevice;

class MTLDepthStencilState : public MTLObject
{
public:
    MTLDepthStencilState(MTLDevice* device, const MTLDepthStencilValues& values) : m_Device(device), m_Values(values) {}
    const char* className() const override { return "MTLDepthStencilState"; }
    const char* protocolName() const override { return "MTLDepthStencilState"; }
    MTLDevice* device() const { return m_Device; }
    const MTLDepthStencilValues& descriptor() const { return m_Values; }

private:
    // A plain pointer that the constructor does not retain, so it is usable only while the device
    // lives.
    MTLDevice* m_Device;
    MTLDepthStencilValues m_Values;
};

class MTLSamplerState : public MTLObject
{
public:
    MTLSamplerState(MTLDevice* device, const MTLSamplerValues& values) : m_Device(device), m_Values(values) {}
    const char* className() const override { return "MTLSamplerState"; }
    const char* protocolName() const override { return "MTLSamplerState"; }
    MTLDevice* device() const { return m_Device; }
    const MTLSamplerValues& descriptor() const { return m_Values; }

private:
    MTLDevice* m_Device;
    MTLSamplerValues m_Values;
};

class MTLRenderPipelineState : public MTLObject
{
public:
    MTLRenderPipelineState(MTLDevice* device, const MTLRenderPipelineValues& values);
    const char* className() const override { return "MTLRenderPipelineState"; }
    const char* protocolName() const override { return "MTLRenderPipelineState"; }
    MTLDevice* device() const { return m_Device; }
    const MTLRenderPipelineValues& descriptor() const { return m_Values; }

private:
    // Private so that outside code cannot delete the state or place it on the stack; its life is
    // governed by reference counting.
    ~MTLRenderPipelineState() override;
    MTLDevice* m_Device;
    MTLRenderPipelineValues m_Values;
};

class MTLComputePipelineState : public MTLObject
{
public:
    MTLComputePipelineState(MTLDevice* device, const MTLComputePipelineValues& values, uint64_t maxThreads);
    const char* className() const override { return "MTLComputePipelineState"; }
    const char* protocolName() const override { return "MTLComputePipelineState"; }
    MTLDevice* device() const { return m_Device; }
    const MTLComputePipelineValues& descriptor() const { return m_Values; }
    // Handed in by whoever creates the state; nothing here derives or checks it.
    uint64_t maxTotalThreadsPerThreadgroup() const { return m_MaxThreads; }
    // The same for every pipeline, whatever function it runs.
    uint64_t threadExecutionWidth() const { return 32; }

private:
    ~MTLComputePipelineState() override;
    MTLDevice* m_Device;
    MTLComputePipelineValues m_Values;
    uint64_t m_MaxThreads;
};
