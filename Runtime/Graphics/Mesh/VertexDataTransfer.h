#pragma once
// The stored form of a vertex layout and its bytes (version 3): "m_VertexCount",
// "m_Channels" (14 records of "stream", "offset", "format", "dimension") and "m_DataSize" with
// the raw bytes. Reading checks the stored layout against the bytes that are really there: a
// record the layout cannot hold, or a byte count other than the layout's, drops the vertices
// with an error. A byte count of 0 keeps the layout without bytes (they are stored elsewhere);
// its owner decides whether that is allowed.
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

template <>
struct SerializeTraits<ChannelInfo>
{
    static constexpr size_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "ChannelInfo"; }

    template <class TransferFunction>
    static void Transfer(ChannelInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.stream, "stream");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.format, "format");
        transfer.Transfer(data.dimension, "dimension");
    }
};

// True when every present record names a stream, a format and 1 to 4 components, and no stream's
// vertex would reach 256 bytes.
bool IsStoredVertexLayoutValid(const VertexChannelsInfo& channels);

template <class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    if constexpr (requires { transfer.SetVersion(int16_t{3}); })
        transfer.SetVersion(3);
    transfer.Transfer(m_VertexCount, "m_VertexCount", kMetaHideInEditor);
    dynamic_array<ChannelInfo> channels(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
        channels.assign(m_Channels.channels, m_Channels.channels + kShaderChannelCount);
    transfer.Transfer(channels, "m_Channels", kMetaHideInEditor);
    if constexpr (TransferFunction::IsReading())
    {
        m_StoredFormRefused = false;
        SetStoredChannels(channels.data(), channels.size());
        if (!IsStoredVertexLayoutValid(m_Channels))
        {
            TEVRA_LOG_ERROR("Vertex data has a channel layout that cannot be read (vertex count %u); its vertices are "
                            "dropped",
                            m_VertexCount);
            m_StoredFormRefused = true;
            m_Channels = VertexChannelsInfo{};
        }
        UpdateStreams();
    }
    int32_t size = m_Data != nullptr ? static_cast<int32_t>(m_DataSize) : 0;
    transfer.TransferTypelessSize(size, "m_DataSize", kMetaHideInEditor);
    if constexpr (TransferFunction::IsReading())
    {
        // A stream that ended (or refused a count) before the byte count says nothing of the bytes:
        // its stored vertex count is not kept to size anything by.
        if constexpr (requires { transfer.HasError(); })
        {
            if (transfer.HasError() && m_VertexCount != 0)
            {
                TEVRA_LOG_ERROR("Vertex data of %u vertices ends before its bytes (the stream is cut or its byte "
                                "count refused); its vertices are dropped",
                                m_VertexCount);
                m_StoredFormRefused = true;
                Deallocate();
                m_Channels = VertexChannelsInfo{};
                m_VertexCount = 0;
                UpdateStreams();
                m_StoredWithoutBytes = false;
                return;
            }
        }
        Deallocate();
        const size_t stored = size > 0 ? static_cast<size_t>(size) : 0;
        m_Data = AllocateBlock(stored);
        transfer.TransferTypelessBytes(m_Data != nullptr ? size : 0, m_Data);
        m_StoredWithoutBytes = false;
        if (stored == 0 && m_VertexCount != 0 && m_DataSize != 0)
        {
            // Only the layout is stored: the bytes lie in a file of their own (the owner's
            // stream reference says where) and never enter this block.
            Deallocate();
            m_StoredWithoutBytes = true;
        }
        else if (stored != m_DataSize)
        {
            if (stored != 0 || m_VertexCount != 0)
                TEVRA_LOG_ERROR("Vertex data holds %zu bytes where its layout of %u vertices needs %zu; its vertices "
                                "are dropped",
                                stored, m_VertexCount, m_DataSize);
            m_StoredFormRefused = m_StoredFormRefused || stored != 0 || m_VertexCount != 0;
            Deallocate();
            m_Channels = VertexChannelsInfo{};
            m_VertexCount = 0;
            UpdateStreams();
        }
    }
    else
    {
        transfer.TransferTypelessBytes(size, m_Data);
    }
}
