/*
 * Writes a tiny serialized file for each allowed combination of layout version, type trees and
 * byte order, then opens it through the fixture's OpenPath. The object's values come from Fill,
 * and the raw object's tree and stream come from the OldLayout helpers. The files stay in place
 * after the check, so one run leaves the whole set behind.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include "DataBuilder/Tests/Serialize/SerializedFileTestSupport.h"
#include "Runtime/Serialize/TypeTree.h"

using namespace serialized_file_test;

// Writes one small file per layout (from 16 two objects, one of them in an older layout; a script
// reference and an external) and checks that each reopens. With TEVRA_FUZZ_SEED_DIR set the
// files are written there, as seeds of the serialized-file fuzz target.
TEST_F(SerializedFileTest, SmallFilesOfEveryLayoutReopenAndServeAsFuzzSeeds)
{
    const char* seedFolder = getenv("TEVRA_FUZZ_SEED_DIR");
    // A variable that is set but empty counts as unset, and the files then go to the fixture's
    // temporary folder.
    const std::string folder = seedFolder != nullptr && *seedFolder != 0 ? seedFolder : m_Root;
    TypeTree oldTree;
    OldLayoutTree(oldTree);
    const std::vector<uint8_t> old = OldLayoutStream("old", 1, "x");
    int written = 0;
    for (int version = 9; version <= SerializedFile::kNewestVersion; ++version)
    {
        for (bool typeTrees : {true, false})
        {
            for (bool bigEndian : {false, true})
            {
                // Versions 9 to 12 are written only with type trees, so each gives two files
                // instead of four.
                if (version < 13 && !typeTrees)
                    continue;
                SCOPED_TRACE(version);
                SerializedFileWriter::Settings settings;
                settings.version = version;
                settings.typeTrees = typeTrees;
                settings.bigEndian = bigEndian;
                settings.userInformation = "seed";
                SerializedFileWriter writer(settings);
                SerializedFileTestObject* object = NewObjectUnregistered<SerializedFileTestObject>();
                Fill(*object, 1);
                FileIdentifier external;
                external.pathName = "other.assets";
                external.guid.data[2] = 14;
                const int32_t file = writer.AddExternal(external);
                const int16_t script = version >= 11 ? writer.AddScriptReference({file, 12000}) : int16_t(-1);
                writer.AddObject(*object, 1, script);
                // One layout per class before 16.
                if (typeTrees && !bigEndian && version >= 16)
                    writer.AddRawObject(2, kSerializedFileTestObjectClassID, &oldTree, old.data(), old.size());
                const std::string path = folder + "/v" + std::to_string(version) + (typeTrees ? "-trees" : "") +
                                         (bigEndian ? "-be" : "-le") + ".assets";
                const bool ok = writer.WriteToFile(path);
                DeleteObjectWithoutUnregister(object);
                // The object is unregistered and already deleted here, because a failed ASSERT
                // returns at once and would leak it.
                ASSERT_TRUE(ok);
                EXPECT_EQ(SerializedFile::kOpenSucceeded, OpenPath(path));
                ++written;
            }
        }
    }
    // Twelve versions from 9 on have trees and eight from 13 on also go without, each in two byte
    // orders: 24 + 16 = 40. A new newest version changes both factors.
    EXPECT_EQ(12 * 2 + 8 * 2, written);
}
