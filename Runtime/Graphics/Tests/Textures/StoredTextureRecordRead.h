#pragma once
// Loads a hand-written stored texture record into a texture the way a file load does: the record
// is written through the type-tree generator and the binary writer, then read back into
// `texture` under that tree. `type` is the class the record is stored as (a 2D texture or a
// cubemap).
//
//   Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
//   ReadStoredTextureRecord(stored, TypeOf<Texture2D>(), *texture);
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Tests/Textures/StoredTexture2DRecord.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

inline void ReadStoredTextureRecord(StoredTexture2DRecord& stored, const TypeRecord* type, Object& texture)
{
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.TransferRoot(stored, type);
    BinaryWrite writer;
    stored.Transfer(writer);
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    texture.VirtualTransfer(reader);
}
