#pragma once
// Test helpers for plain records (a struct with a Transfer member, no object around it): the
// type tree it generates under a root of the given type name, and the bytes the writer makes.
#include <cstdint>
#include <vector>
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

template <class T>
void GenerateRecordTree(T& value, TypeTree& tree, const char* rootType = "Holder")
{
    TypeTreeGenerate generate(tree);
    generate.BeginTransfer("Base", rootType, kMetaNone);
    value.Transfer(generate);
    generate.EndTransfer();
}

template <class T>
std::vector<uint8_t> WriteRecord(T& value)
{
    BinaryWrite writer;
    value.Transfer(writer);
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}
