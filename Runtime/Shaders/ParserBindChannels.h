#pragma once
// The vertex input bindings of one program variant: which shader channel (source) feeds which
// vertex input (target), and the set of source channels the variant names at all. Stored with
// the variant in a shader's parsed form, and filled when a program entry is read.
//
//   channels.Bind(kShaderChannelVertex, 0);
//   channels.Bind(kShaderChannelNormal, -1);        // named, bound to nothing: only its bit
//   uint32_t used = channels.GetUsedSourceMask();   // sources with a target
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Shaders/ShaderKeywords.h"

struct ParserBindChannels
{
    static const char* GetTypeString() { return "ParserBindChannels"; }
    static constexpr size_t kMinStoredSize = 8;

    // A target already bound takes the new source; a new target is appended. The source's bit
    // (source mod 32) joins the source map in every case, also for target -1, which binds nothing.
    void Bind(int32_t source, int32_t target);
    // The bit of every source whose binding has a target other than -1.
    uint32_t GetUsedSourceMask() const;

    std::vector<ShaderBindChannel, stl_allocator<ShaderBindChannel, kMemShaderId>> m_Channels;
    uint32_t m_SourceMap = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
