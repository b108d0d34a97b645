/*
 * Defines, once per record type, which fields a compute shader asset stores and in what order. One
 * Transfer body serves reading, writing and remapping, and the transfer type selects the differing
 * steps at compile time. A variant passes on its lists of kernels and constant buffers, and these
 * pass on their resources, samplers and parameters through the specialization for each element
 * type. Names go through TransferName, lists and the lone flag through TransferAligned. The order
 * of the calls is the stored order, so moving, adding or dropping one changes the stored form.
 */
#pragma once
// Stored forms of the compute shader records. Names are stored as their text and interned again
// on reading; a resource's run-time words are never stored. The thread-group size is stored as a
// counted "staticvector": every stored value is read (so a count other than 3 cannot shift what
// follows) and the first three are kept.
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/ComputeShaderTypes.h"

// The thread-group values as they travel: an array stored under the name "staticvector".
typedef dynamic_array<uint32_t, 4> ComputeThreadGroupValues;

// A typedef makes no new type: any dynamic_array<uint32_t, 4> transferred where this
// specialization is visible takes the "staticvector" form, not just thread-group sizes.
template <>
struct SerializeTraits<ComputeThreadGroupValues>
{
    // An empty array still stores its 4-byte count.
    static constexpr size_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "staticvector"; }

    template <class TransferFunction>
    static void Transfer(ComputeThreadGroupValues& data, TransferFunction& transfer)
    {
        transfer_detail::TransferArray(
            data, [&](size_t count) { data.resize_uninitialized(count, true); }, transfer);
    }
};

namespace compute_transfer
{
template <class TransferFunction>
void TransferName(TransferFunction& transfer, FastPropertyName& name, const char* field)
{
    // A remapping pass has no use for name text, so the name is left out and the field keeps its
    // value. The test is constexpr, so the string code below is not even instantiated for such a
    // transfer.
    if constexpr (TransferFunction::IsRemapping())
        return;
    else
    {
        // When writing, this text is what gets stored. When reading, it is replaced by the stored
        // text, which is then interned, because a name's run-time value has no meaning outside the
        // running process.
        core::string text(name.GetName(), kMemString);
        transfer.Transfer(text, field);
        if constexpr (TransferFunction::IsReading())
            name = FastPropertyName::FromName(text.c_str());
    }
}

// Aligns after the field, not before it: a list of bytes or a single bool may end off the
// boundary, and the next field has to start on it. Reading and writing both pass here, so they
// skip the same padding.
template <class TransferFunction, class T>
void TransferAligned(TransferFunction& transfer, T& data, const char* field, uint32_t metaFlags = 0)
{
    transfer.Transfer(data, field, metaFlags);
    transfer.Align();
}
} // namespace compute_transfer

template <>
struct SerializeTraits<ComputeShaderResource>
{
    // Two names count as 4 bytes each, their length with no text, and three 4-byte integers
    // follow: 8 + 12 = 20. The run-time words are not part of it.
    static constexpr size_t kMinStoredSize = 20;
    static const char* GetTypeString() { return "ComputeShaderResource"; }

    template <class TransferFunction>
    static void Transfer(ComputeShaderResource& data, TransferFunction& transfer)
    {
        compute_transfer::TransferName(transfer, data.name, "name");
        compute_transfer::TransferName(transfer, data.generatedName, "generatedName");
        transfer.Transfer(data.bindPoint, "bindPoint");
        transfer.Transfer(data.samplerBindPoint, "samplerBindPoint");
        transfer.Transfer(data.texDimension, "texDimension");
    }
};

template <>
struct SerializeTraits<ComputeShaderBuiltinSampler>
{
    static constexpr size_t kMinStoredSize = 8;
    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }

    template <class TransferFunction>
    static void Transfer(ComputeShaderBuiltinSampler& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.sampler, "sampler");
        transfer.Transfer(data.bindPoint, "bindPoint");
    }
};

template <>
struct SerializeTraits<ComputeShaderParam>
{
    // 4 for an empty name and 5 * 4 for the integers. A field added to Transfer has to be added to
    // this sum too.
    static constexpr size_t kMinStoredSize = 24;
    static const char* GetTypeString() { return "ComputeShaderParam"; }

    template <class TransferFunction>
    static void Transfer(ComputeShaderParam& data, TransferFunction& transfer)
    {
        compute_transfer::TransferName(transfer, data.name, "name");
        transfer.Transfer(data.type, "type");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.arraySize, "arraySize");
        transfer.Transfer(data.rowCount, "rowCount");
        transfer.Transfer(data.colCount, "colCount");
    }
};

template <>
struct SerializeTraits<ComputeShaderCB>
{
    // 4 for the name, 4 for byteSize and 4 for the count of an empty parameter list.
    static constexpr size_t kMinStoredSize = 12;
    static const char* GetTypeString() { return "ComputeShaderCB"; }

    template <class TransferFunction>
    static void Transfer(ComputeShaderCB& data, TransferFunction& transfer)
    {
        compute_transfer::TransferName(transfer, data.name, "name");
        transfer.Transfer(data.byteSize, "byteSize");
        compute_transfer::TransferAligned(transfer, data.params, "params");
    }
};

template <>
struct SerializeTraits<ComputeShaderKernel>
{
    // 4 for the name, 5 * 4 for the empty resource and sampler lists, 4 for empty code, and 16 for
    // the thread-group size as a count with three values: 44.
    static constexpr size_t kMinStoredSize = 44;
    static const char* GetTypeString() { return "ComputeShaderKernel"; }

    template <class TransferFunction>
    static void Transfer(ComputeShaderKernel& data, TransferFunction& transfer)
    {
        compute_transfer::TransferName(transfer, data.name, "name");
        compute_transfer::TransferAligned(transfer, data.cbs, "cbs");
        compute_transfer::TransferAligned(transfer, data.textures, "textures");
        compute_transfer::TransferAligned(transfer, data.builtinSamplers, "builtinSamplers");
        compute_transfer::TransferAligned(transfer, data.inBuffers, "inBuffers");
        compute_transfer::TransferAligned(transfer, data.outBuffers, "outBuffers");
        compute_transfer::TransferAligned(transfer, data.code, "code", 1);
        ComputeThreadGroupValues values;
        if constexpr (!TransferFunction::IsReading())
        {
            // Only a transfer that does not read fills the array first, so the stored count is
            // always 3. A reading transfer starts from an empty array and takes the stored count.
            values.resize_uninitialized(3);
            for (int i = 0; i < 3; ++i)
                values[size_t(i)] = data.threadGroupSize[i];
        }
        transfer.Transfer(values, "threadGroupSize");
        if constexpr (TransferFunction::IsReading())
        {
            // With a stored count of 2 the third size keeps the value it had, 0 in a new record;
            // with 5 the last two values are read and dropped.
            for (size_t i = 0; i < values.size() && i < 3; ++i)
                data.threadGroupSize[i] = values[i];
        }
    }
};

template <>
struct SerializeTraits<ComputeShaderVariant>
{
    // Two integers, two empty lists and the flag, which takes 4 bytes once aligned: 5 * 4 = 20.
    static constexpr size_t kMinStoredSize = 20;
    static const char* GetTypeString() { return "ComputeShaderVariant"; }

    template <class TransferFunction>
    static void Transfer(ComputeShaderVariant& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.targetRenderer, "targetRenderer");
        transfer.Transfer(data.targetLevel, "targetLevel");
        compute_transfer::TransferAligned(transfer, data.kernels, "kernels");
        compute_transfer::TransferAligned(transfer, data.constantBuffers, "constantBuffers");
        compute_transfer::TransferAligned(transfer, data.resourcesResolved, "resourcesResolved");
    }
};
