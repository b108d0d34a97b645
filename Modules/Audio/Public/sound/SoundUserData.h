#pragma once
// The tagged record the kit keeps as user data on channels and sounds: a callback compares the
// tag before it trusts the owner pointer. Each owner type's tag is the CRC-32 of its name text,
// computed once.
#include <cstdint>
#include <cstring>
#include "Runtime/Utilities/CRC32.h"

template <class T>
struct SoundUserDataGeneric
{
    uint32_t m_Type;
    T* m_Owner;
    const char* m_TypeName;

    explicit SoundUserDataGeneric(T* owner) : m_Type(Tag()), m_Owner(owner), m_TypeName(T::kSoundUserDataName) {}
    static uint32_t Tag()
    {
        static const uint32_t s_Tag =
            Crc32::Finalize(Crc32::Update(Crc32::Init(), T::kSoundUserDataName, std::strlen(T::kSoundUserDataName)));
        return s_Tag;
    }
};
