#pragma once
// How the stored-form fuzz targets read their input into an object, after the first byte that
// picks the mode: bit 1 (value 2) reads a stored type tree from the input first and the rest
// through it (older layouts), else bit 2 (value 4) reads the rest with the plain reader, else the
// rest is read through the object's own tree. The options (bit 0 gives the other byte order) go to
// every reader. Seeds are written the same way: the mode byte, then the bytes of a writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

// A fresh object of type T with an instance ID and its defaults, without a game object.
template <class T>
T* FuzzNewResetObject()
{
    T* object = NewObjectUnregistered<T>();
    Object::AllocateInstanceIDAndRegister(object);
    object->Reset();
    return object;
}

// The tree a fresh, reset T writes under the given options; the fuzz target keeps it to the end.
template <class T>
TypeTree* FuzzGenerateOwnTree(uint32_t options = 0)
{
    T* object = FuzzNewResetObject<T>();
    TypeTree* tree = new TypeTree();
    TypeTreeGenerate generate(*tree, options);
    object->VirtualTransfer(generate);
    DestroySingleObject(object);
    return tree;
}

// The reader options a mode byte asks for: the target's own options, and the other byte order
// when bit 0 is set.
inline uint32_t FuzzStoredFormOptions(uint8_t mode, uint32_t ownOptions = 0)
{
    return ownOptions | ((mode & 1) != 0 ? uint32_t(kTransferSwapEndian) : 0u);
}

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

// Writes folder/name: the mode byte, then what the writer holds.
inline void FuzzWriteStoredFormSeed(const char* folder, const char* name, uint8_t mode, const BinaryWrite& writer)
{
    std::ofstream out(std::string(folder) + "/" + name, std::ios::binary | std::ios::trunc);
    out.put(static_cast<char>(mode));
    out.write(reinterpret_cast<const char*>(writer.GetData()), static_cast<std::streamsize>(writer.GetSize()));
}

// A fresh, reset T read from the input as FuzzReadStoredForm does; the caller destroys it.
template <class T>
T* FuzzNewObjectFromStoredForm(const TypeTree& ownTree, const uint8_t* data, size_t size, uint32_t options)
{
    T* object = FuzzNewResetObject<T>();
    FuzzReadStoredForm(*object, ownTree, data, size, options);
    return object;
}

// A fresh T read from the input as FuzzReadStoredForm does, under the mode byte's options and the
// target's own, then checked and woken as a loaded object is; the caller destroys it.
template <class T>
T* FuzzLoadStoredForm(const TypeTree& ownTree, const uint8_t* data, size_t size, uint32_t ownOptions = 0)
{
    T* object = FuzzNewObjectFromStoredForm<T>(ownTree, data, size, FuzzStoredFormOptions(data[0], ownOptions));
    object->CheckConsistency();
    object->AwakeFromLoad(kAwakeFromLoadFromFile);
    return object;
}

// Writes the object's stored form under the given options as two seeds: folder/<name>-own-tree
// (read through the class's own tree) and folder/<name>-plain (the plain reader). extraModeBits
// go into both mode bytes, for targets whose mode byte also picks something of their own.
template <class T>
void FuzzWriteStoredFormSeedPair(const char* folder, const char* name, T& object, uint32_t options,
                                 uint8_t extraModeBits = 0)
{
    BinaryWrite writer(options);
    object.VirtualTransfer(writer);
    const std::string base(name);
    FuzzWriteStoredFormSeed(folder, (base + "-own-tree").c_str(), extraModeBits, writer);
    FuzzWriteStoredFormSeed(folder, (base + "-plain").c_str(), uint8_t(extraModeBits | 4), writer);
}

// The start-up of a stored-form target (its LLVMFuzzerInitialize): the engine, what `prepare`
// (when given) sets up beside it, the class's own tree under the options into `tree`, and with
// TEVRA_FUZZ_SEED_DIR set the target's seeds written there. Returns what LLVMFuzzerInitialize
// returns.
template <class T>
int FuzzStartStoredFormTarget(TypeTree*& tree, uint32_t options, void (*writeSeeds)(const char* folder),
                              bool (*prepare)() = nullptr)
{
    if (!FuzzStartEngine() || (prepare != nullptr && !prepare()))
        return 1;
    tree = FuzzGenerateOwnTree<T>(options);
    if (const char* folder = std::getenv("TEVRA_FUZZ_SEED_DIR"))
        writeSeeds(folder);
    return 0;
}

// Writes the object's stored form as FuzzWriteStoredFormSeedPair does, once in each byte order:
// <name>-own-tree and <name>-plain, then <name>-swapped-own-tree and <name>-swapped-plain.
template <class T>
void FuzzWriteStoredFormSeedsInBothOrders(const char* folder, const char* name, T& object, uint32_t options)
{
    FuzzWriteStoredFormSeedPair(folder, name, object, options);
    FuzzWriteStoredFormSeedPair(folder, (std::string(name) + "-swapped").c_str(), object,
                                options | uint32_t(kTransferSwapEndian), 1);
}

// Whether what the object writes reads back into a fresh T that writes the same bytes again: what
// a load let through is a form the class keeps. The options are the writer's (the target's own).
template <class T>
bool FuzzWritesBackUnchanged(T& object, uint32_t options)
{
    BinaryWrite first(options);
    object.VirtualTransfer(first);
    T* again = FuzzNewResetObject<T>();
    BinaryRead reader(first.GetData(), first.GetSize(), options);
    again->VirtualTransfer(reader);
    BinaryWrite second(options);
    again->VirtualTransfer(second);
    DestroySingleObject(again);
    return first.GetSize() == second.GetSize() &&
           (first.GetSize() == 0 || std::memcmp(first.GetData(), second.GetData(), first.GetSize()) == 0);
}
