#pragma once
// Writes serialized files (format versions 9 to 20, little- or big-endian, with or without type
// trees) from objects built in memory. Object data is each object's plain stream written by the
// engine's BinaryWrite transfer (swapped field by field through the class's type tree for a
// big-endian file); type trees are written in the stored form of the file's version.
//
// Objects that hold script objects by reference store them in a registry after their fields; a
// version 20 file lists the layout of every class so held as a reference type, named by its script
// ID (ReferenceTypeScriptID), so that readers of the file can step through the registry.
//
// References held by the written objects become (file ID, path ID) pairs: an object added to
// this file is (0, its local ID); an object named with MapExternalObject is (n, its local ID in
// external n); any other reference is written as null.
//
//   SerializedFileWriter writer(SerializedFileWriter::Settings{});
//   writer.AddObject(*material, 2);
//   writer.MapExternalObject(texture->GetInstanceID(), "sharedassets0.assets", 7);
//   writer.WriteToFile("Data/level0");
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Serialize/SerializedFile.h"

class Object;

class SerializedFileWriter
{
public:
    struct Settings
    {
        int version = SerializedFile::kNewestVersion; // 9 to 20
        bool bigEndian = false;
        bool typeTrees = true; // ignored before version 13: earlier files always carry them
        std::string engineVersion = "2019.2.21v1";
        int32_t targetPlatform = SerializedFile::kTargetPlatform;
        std::string userInformation;
    };

    explicit SerializedFileWriter(const Settings& settings);
    ~SerializedFileWriter();
    SerializedFileWriter(const SerializedFileWriter&) = delete;
    SerializedFileWriter& operator=(const SerializedFileWriter&) = delete;

    // Adds an external file; returns its local file index (1-based). The same path twice gives
    // the same index.
    int32_t AddExternal(const FileIdentifier& external);
    // References to this instance ID are written as (external of path, localID).
    void MapExternalObject(int32_t instanceID, const std::string& path, int64_t localID);
    // Adds a script reference; returns its index (the script type index of objects that use it).
    int16_t AddScriptReference(const LocalSerializedObjectIdentifier& script);

    // Adds the object as localID of this file; its data is written when the file is written.
    // scriptTypeIndex names its script reference (-1: none). False for a local ID already used.
    bool AddObject(Object& object, int64_t localID, int16_t scriptTypeIndex = -1);
    // Adds an object from raw bytes: class ID, its stored tree (may be null: no tree is stored
    // for its type), data in the file's byte order. For damaged or foreign data in tests.
    bool AddRawObject(int64_t localID, int32_t classID, const TypeTree* tree, const void* bytes, size_t size,
                      int16_t scriptTypeIndex = -1);

    // The whole file; false (logged) when an object could not be written.
    bool Write(std::vector<uint8_t>& out);
    bool WriteToFile(const std::string& path);

private:
    struct Impl;
    Impl* m_Impl;
};
