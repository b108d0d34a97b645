#pragma once
// How the stored-form fuzz targets read their input into an object, after the first byte that
// picks the mode: bit 1 (value 2) reads a stored type tree from the input first and the rest
// through it (older layouts), else bit 2 (value 4) reads the rest with the plain reader, else the
// rest is read through the object's own tree. The options (bit 0 gives the other byte order) go to
// every reader.
#include <cstddef>
#include <cstdint>
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"

template <class T>
void FuzzReadStoredForm(T& object, const TypeTree& ownTree, const uint8_t* data, size_t size, uint32_t options)
{
    if (size < 1)
        return;
    const uint8_t mode = data[0];
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    if ((mode & 2) != 0)
    {
        const uint8_t* cursor = body;
        TypeTree stored;
        if (ReadTypeTree(stored, cursor, data + size, 22, false))
        {
            SafeBinaryRead reader(stored, cursor, static_cast<size_t>(data + size - cursor), options);
            object.VirtualTransfer(reader);
        }
    }
    else if ((mode & 4) != 0)
    {
        BinaryRead reader(body, bodySize, options);
        object.VirtualTransfer(reader);
    }
    else
    {
        SafeBinaryRead reader(ownTree, body, bodySize, options);
        object.VirtualTransfer(reader);
    }
}
