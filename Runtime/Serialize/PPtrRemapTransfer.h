#pragma once
// Visits every object reference of an object (Transfer<PPtrRemapTransfer>): each instance ID is
// handed, with the meta flags of the field it sits in, to a GenerateIDFunctor, and with
// write-back the returned ID replaces it. Used to collect references and to remap the
// references of clones.
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTypeName.h"
#include "Runtime/Serialize/TransferFlags.h"

struct StreamingInfo;

class GenerateIDFunctor
{
public:
    virtual ~GenerateIDFunctor() = default;
    // Instance ID in, instance ID out; metaFlags are those of the fields around the reference.
    virtual int32_t RemapID(int32_t oldInstanceID, uint32_t metaFlags) = 0;
};

class PPtrRemapTransfer
{
public:
    PPtrRemapTransfer(GenerateIDFunctor* functor, bool writeBack, uint32_t options = kTransferNoOptions);
    PPtrRemapTransfer(const PPtrRemapTransfer&) = delete;
    PPtrRemapTransfer& operator=(const PPtrRemapTransfer&) = delete;

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return true; }
    bool WritesBackReferences() const { return m_WriteBack; }
    uint32_t GetFlags() const { return m_Options; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        (void)name;
        // Scalars and text hold no references.
        if constexpr (kIsSerializedBasicType<T> || std::is_same_v<T, core::string>)
            return;
        else
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }

    void TransferObjectReference(int32_t& instanceID);

    // The meta flags in effect are the OR of the pushed ones.
    void PushMetaFlag(uint32_t flags);
    void PopMetaFlag();
    uint32_t GetMetaFlags() const { return m_MetaFlags.empty() ? 0 : m_MetaFlags.back(); }

    // Plain-stream operations that container transfers call on their way to the elements.
    template <class T>
    void TransferBasicData(const T&)
    {
    }
    bool ValidateCount(uint64_t, size_t) { return true; }
    void Write(const void*, size_t) {}
    void Align() {}
    void TransferTypelessSize(int32_t&, const char*, uint32_t = kMetaNone) {}
    void TransferTypelessBytes(int32_t, const void*) {}
    // Holds no references.
    void TransferStreamingInfo(StreamingInfo&, const char*, uint32_t = kMetaNone) {}

private:
    GenerateIDFunctor* m_Functor;
    bool m_WriteBack;
    uint32_t m_Options;
    dynamic_array<uint32_t> m_MetaFlags;
};
