#pragma once
// Shared by the settings managers' tests: creating managers the way loading does, writing and
// reading their stored forms with the plain and the type-tree visitors, and recording the
// references the remapping visitor hands out.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace settings_tests
{
inline std::string Str(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

// Owns the objects a test creates and destroys them at its end.
class SettingsTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        m_Objects.clear();
    }

    // Constructed and registered like a loaded object: no Reset, no AwakeFromLoad.
    template <class T>
    T* Construct()
    {
        T* object = NewObjectUnregistered<T>();
        Object::AllocateInstanceIDAndRegister(object);
        m_Objects.push_back(object);
        return object;
    }

    template <class T>
    T* CreateReset()
    {
        T* object = Construct<T>();
        object->Reset();
        return object;
    }

    static std::vector<uint8_t> WritePlain(Object& object)
    {
        BinaryWrite writer;
        object.VirtualTransfer(writer);
        EXPECT_FALSE(writer.HasError());
        return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
    }

    // True when the whole stream was read without error.
    static bool ReadPlain(Object& object, const std::vector<uint8_t>& bytes)
    {
        BinaryRead reader(bytes.data(), bytes.size());
        object.VirtualTransfer(reader);
        return !reader.HasError() && reader.AtEnd();
    }

    static void GenerateTree(Object& object, TypeTree& tree)
    {
        TypeTreeGenerate generate(tree);
        object.VirtualTransfer(generate);
    }

    // Writes the object and reads it back into another through its type tree.
    static bool RoundTripWithTree(Object& source, Object& destination)
    {
        TypeTree tree;
        GenerateTree(source, tree);
        const std::vector<uint8_t> bytes = WritePlain(source);
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        destination.VirtualTransfer(reader);
        return !reader.HasError();
    }

    // Stores data of any layout as the root of a class of the given version, and reads it
    // into the object through its type tree, as a file written by another version would be.
    template <class Data>
    static bool ReadStored(Object& object, Data& data, int16_t version)
    {
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        generate.TransferRoot(data, object.GetType());
        tree.GetNode(0).m_Version = version;
        BinaryWrite writer;
        writer.Transfer(data, "Base");
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
        object.VirtualTransfer(reader);
        return !reader.HasError();
    }

    // The names of a node's direct children, in order.
    static std::vector<std::string> ChildNames(const TypeTree& tree, int node)
    {
        std::vector<std::string> names;
        for (int child = tree.GetFirstChild(node); child != TypeTree::kNone; child = tree.GetNextSibling(child))
            names.push_back(Str(core::string(tree.GetFieldName(child))));
        return names;
    }

    std::vector<Object*> m_Objects;
};

// One stored field of any name: the smallest stored data that holds that field only.
template <class T>
struct OneField
{
    T value;
    const char* name;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, name);
    }
};

// Records every reference the remapping visitor hands out and answers a new ID for each.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t RemapID(int32_t oldInstanceID, uint32_t) override
    {
        seen.push_back(oldInstanceID);
        return oldInstanceID + offset;
    }

    std::vector<int32_t> seen;
    int32_t offset = 0;
};
} // namespace settings_tests
