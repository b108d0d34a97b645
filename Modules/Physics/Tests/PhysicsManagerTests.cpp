// The physics settings: defaults, the stored form in both byte orders, older stored versions,
// clamps and the layer-collision matrix.
#include <cstring>
#include "Modules/Physics/Tests/PhysicsTestFixture.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/BigEndianStreams.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using PhysicsManagerTest = PhysicsModuleTest;

// One bit per layer, all 32 set: as a matrix row it means the layer collides with every layer.
// Clearing bit n makes the row ignore layer n.
constexpr uint32_t kAll = 0xFFFFFFFFu;

// Settings data of another stored version or shape: the fields below, under the names given,
// in a tree whose root carries `version`.
struct StoredSettings
{
    // The version goes only into the type tree, not into the bytes. The defaults here pair version
    // 13 with the field names the tests treat as current, so a test changes just the parts in
    // which its older data differs.
    int16_t version = 13;
    Vector3f gravity{0.0f, -20.0f, 0.0f};
    // Field names are data here: they end up in the tree and never in the byte stream. Pointing
    // one at a former name therefore tests name matching while the value is written exactly as
    // before.
    const char* bounceName = "m_BounceThreshold";
    float bounce = 5.0f;
    float contactOffset = 0.05f;
    const char* solverName = "m_DefaultSolverIterations";
    int32_t solver = 6;
    const char* velocityName = "m_DefaultSolverVelocityIterations";
    int32_t velocity = 1;
    const char* triggersName = "m_QueriesHitTriggers";
    bool triggers = false;
    bool storePCM = false; // "m_EnablePCM" instead of "m_ContactsGeneration"
    bool pcm = false;
    int32_t contactsGeneration = 0;
    dynamic_array<uint32_t> matrix;
    bool storeAutoSync = true;
    bool autoSync = false;
    const char* speedName = "m_DefaultMaxAngularSpeed";
    float speed = 30.0f;

    // Starts with the full 32 rows, so tests that are not about the matrix read a complete one in
    // which nothing is ignored. A test that wants another row count has to clear these rows first.
    StoredSettings() { matrix.resize_initialized(32, kAll); }

    // Runs twice per read: once with TypeTreeGenerate to record names and types, once with
    // BinaryWrite to emit the bytes. Both passes must take the same branches in the same order, or
    // the tree would describe a different layout from the bytes. So nothing may change the members
    // between the two calls.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(bounce, bounceName);
        transfer.Transfer(contactOffset, "m_DefaultContactOffset");
        transfer.Transfer(solver, solverName);
        transfer.Transfer(velocity, velocityName);
        transfer.Transfer(triggers, triggersName);
        // Pads after the one-byte bool. It has to run in both passes, since the reader takes the
        // padding from the tree and would otherwise look for the next value in the wrong place.
        transfer.Align();
        // Stores either the bool or the integer, not both. The manager then has to derive its
        // contact generation from whichever of the two the tree contains.
        if (storePCM)
            transfer.Transfer(pcm, "m_EnablePCM");
        else
            transfer.Transfer(contactsGeneration, "m_ContactsGeneration");
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
        transfer.Align();
        // When this is off the field is missing from both the tree and the bytes, which is
        // different from storing false: the manager sees no value at all and has to fall back on
        // its rule for the stored version.
        if (storeAutoSync)
            transfer.Transfer(autoSync, "m_AutoSyncTransforms");
        transfer.Align();
        transfer.Transfer(speed, speedName);
    }

    // Reads this data into the manager through the type tree, in either byte order.
    bool ReadInto(PhysicsManager& manager, bool bigEndian = false)
    {
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        // The root node must be open before the version is set, because SetVersion marks the node
        // being described. The fields transferred next become its children until EndTransfer
        // closes it.
        generate.BeginTransfer("Base", "PhysicsManager", kMetaNone);
        generate.SetVersion(version);
        Transfer(generate);
        generate.EndTransfer();
        BinaryWrite writer;
        Transfer(writer);
        // A copy the swap can edit in place; the writer's own buffer stays as it was written.
        std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
        uint32_t options = kTransferNoOptions;
        if (bigEndian)
        {
            std::string error;
            // The swap needs the tree to know how wide each value is: a four-byte float is
            // reversed as a unit, a bool stays put. ADD_FAILURE is used because the fatal ASSERT
            // macros need a function that returns void; the false result lets the caller's
            // ASSERT_TRUE stop the test.
            if (!SwapStreamToBigEndian(tree, bytes, nullptr, &error))
            {
                ADD_FAILURE() << error;
                return false;
            }
            options = kTransferSwapEndian;
        }
        // The option has to agree with the actual byte order of the data. With the swap flag on
        // little-endian bytes, or without it on swapped ones, the numbers would come out reversed.
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(), options);
        manager.VirtualTransfer(reader);
        return !reader.HasError();
    }
};

// A manager with every stored value changed from its default.
void ChangeEverything(PhysicsManager& m)
{
    // Each value must differ from its default, or a field left out of the transfer would go
    // unnoticed: 12 solver iterations against 6, 4 subdivisions against 8, an angular speed of 14
    // against 50. A newly stored setting needs a line here and one in ExpectSameSettings.
    m.m_Gravity = Vector3f(1.0f, -2.0f, 3.0f);
    m.m_BounceThreshold = 4.0f;
    m.m_SleepThreshold = 0.25f;
    m.SetDefaultContactOffset(0.5f);
    m.m_DefaultSolverIterations = 12;
    m.m_DefaultSolverVelocityIterations = 3;
    m.m_QueriesHitBackfaces = true;
    m.m_QueriesHitTriggers = false;
    m.m_EnableAdaptiveForce = true;
    m.m_ClothInterCollisionDistance = 0.7f;
    m.m_ClothInterCollisionStiffness = 0.8f;
    m.m_ContactsGeneration = 0;
    // Clears two bits of the matrix, one in row 3 and one in row 5, so the rows compared later are
    // not all alike.
    m.IgnoreLayerCollision(3, 5, true);
    m.m_AutoSimulation = false;
    m.m_AutoSyncTransforms = true;
    m.m_ReuseCollisionCallbacks = true;
    m.m_ClothInterCollisionSettingsToggle = true;
    m.m_ClothGravity = Vector3f(0.0f, -1.0f, 0.0f);
    m.m_ContactPairsMode = 3;
    m.m_BroadphaseType = 1;
    m.m_WorldBounds = AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(10.0f, 20.0f, 30.0f));
    m.m_WorldSubdivisions = 4;
    m.m_FrictionType = 2;
    m.m_EnableEnhancedDeterminism = true;
    m.m_EnableUnifiedHeightmaps = false;
    m.m_DefaultMaxAngularSpeed = 14.0f;
}

// Compares floats exactly, because storing and reading must not alter a single bit. The function
// returns void so that ASSERT_EQ can be used in it; a failed assert leaves this helper, not the
// calling test.
void ExpectSameSettings(const PhysicsManager& a, const PhysicsManager& b)
{
    EXPECT_EQ(a.m_Gravity, b.m_Gravity);
    EXPECT_EQ(a.m_BounceThreshold, b.m_BounceThreshold);
    EXPECT_EQ(a.GetSleepThreshold(), b.GetSleepThreshold());
    EXPECT_EQ(a.GetDefaultContactOffset(), b.GetDefaultContactOffset());
    EXPECT_EQ(a.GetDefaultSolverIterations(), b.GetDefaultSolverIterations());
    EXPECT_EQ(a.GetDefaultSolverVelocityIterations(), b.GetDefaultSolverVelocityIterations());
    EXPECT_EQ(a.m_QueriesHitBackfaces, b.m_QueriesHitBackfaces);
    EXPECT_EQ(a.m_QueriesHitTriggers, b.m_QueriesHitTriggers);
    EXPECT_EQ(a.m_EnableAdaptiveForce, b.m_EnableAdaptiveForce);
    EXPECT_EQ(a.GetClothInterCollisionDistance(), b.GetClothInterCollisionDistance());
    EXPECT_EQ(a.GetClothInterCollisionStiffness(), b.GetClothInterCollisionStiffness());
    EXPECT_EQ(a.m_ContactsGeneration, b.m_ContactsGeneration);
    // Guards the loop below, which indexes both matrices with the size of the first.
    ASSERT_EQ(a.GetLayerCollisionMatrix().size(), b.GetLayerCollisionMatrix().size());
    for (size_t i = 0; i < a.GetLayerCollisionMatrix().size(); ++i)
        EXPECT_EQ(a.GetLayerCollisionMatrix()[i], b.GetLayerCollisionMatrix()[i]) << "row " << i;
    EXPECT_EQ(a.m_AutoSimulation, b.m_AutoSimulation);
    EXPECT_EQ(a.m_AutoSyncTransforms, b.m_AutoSyncTransforms);
    EXPECT_EQ(a.m_ReuseCollisionCallbacks, b.m_ReuseCollisionCallbacks);
    EXPECT_EQ(a.m_ClothInterCollisionSettingsToggle, b.m_ClothInterCollisionSettingsToggle);
    EXPECT_EQ(a.m_ClothGravity, b.m_ClothGravity);
    EXPECT_EQ(a.m_ContactPairsMode, b.m_ContactPairsMode);
    EXPECT_EQ(a.m_BroadphaseType, b.m_BroadphaseType);
    EXPECT_EQ(a.m_WorldBounds.m_Center, b.m_WorldBounds.m_Center);
    EXPECT_EQ(a.m_WorldBounds.m_Extent, b.m_WorldBounds.m_Extent);
    EXPECT_EQ(a.m_WorldSubdivisions, b.m_WorldSubdivisions);
    EXPECT_EQ(a.m_FrictionType, b.m_FrictionType);
    EXPECT_EQ(a.m_EnableEnhancedDeterminism, b.m_EnableEnhancedDeterminism);
    EXPECT_EQ(a.m_EnableUnifiedHeightmaps, b.m_EnableUnifiedHeightmaps);
    EXPECT_EQ(a.m_DefaultMaxAngularSpeed, b.m_DefaultMaxAngularSpeed);
}
} // namespace

TEST_F(PhysicsManagerTest, ResetGivesTheDefaults)
{
    PhysicsManager& m = InstallManager();
    EXPECT_EQ(Vector3f(0.0f, -9.81f, 0.0f), m.m_Gravity);
    EXPECT_EQ(2.0f, m.m_BounceThreshold);
    EXPECT_EQ(0.005f, m.GetSleepThreshold());
    EXPECT_EQ(0.01f, m.GetDefaultContactOffset());
    EXPECT_EQ(6, m.GetDefaultSolverIterations());
    EXPECT_EQ(1, m.GetDefaultSolverVelocityIterations());
    EXPECT_EQ(1, m.m_ContactsGeneration);
    EXPECT_TRUE(m.m_AutoSimulation);
    EXPECT_FALSE(m.m_AutoSyncTransforms);
    EXPECT_EQ(8, m.m_WorldSubdivisions);
    EXPECT_EQ(Vector3f(250.0f, 250.0f, 250.0f), m.m_WorldBounds.m_Extent);
    EXPECT_EQ(50.0f, m.m_DefaultMaxAngularSpeed);
    EXPECT_EQ(Vector3f(0.0f, -9.81f, 0.0f), m.m_ClothGravity);
    EXPECT_TRUE(m.GetInterpolationEnabled());
    ASSERT_EQ(32u, m.GetLayerCollisionMatrix().size());
    // Asks about all 1024 ordered pairs, including each layer with itself, so both triangles of
    // the matrix are covered.
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            EXPECT_FALSE(m.GetIgnoreLayerCollision(i, j));
}

TEST_F(PhysicsManagerTest, PlainStreamIs128BytesPlusTheMatrixAndRoundTrips)
{
    PhysicsManager& written = InstallManager();
    ChangeEverything(written);
    BinaryWrite writer;
    written.VirtualTransfer(writer);
    ASSERT_FALSE(writer.HasError());
    // The 128 bytes include the four-byte row count. With the count at offset 60 the rows fill
    // bytes 64 to 191, and the remaining 64 bytes hold the settings stored after the matrix, 256
    // in total. A field added, removed or resized shifts these numbers.
    EXPECT_EQ(128u + 4u * 32u, writer.GetSize());
    int32_t rows = 0;
    std::memcpy(&rows, writer.GetData() + 60, 4);
    EXPECT_EQ(32, rows) << "the matrix count sits at offset 60";

    // A second slot keeps both managers alive at once, so the values read land in an object that
    // still has its defaults and can be compared with the one written.
    TestManagerSlot<PhysicsManager> other{ManagerContext::kPhysicsManager};
    PhysicsManager& read = other.Install();
    // This path has no type tree to help it: the reader relies purely on position, so reading and
    // writing must visit the fields in the same order with the same padding.
    BinaryRead reader(writer.GetData(), writer.GetSize());
    read.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    ExpectSameSettings(written, read);
}

TEST_F(PhysicsManagerTest, TypeTreeReadInBothByteOrders)
{
    PhysicsManager& written = InstallManager();
    ChangeEverything(written);
    TypeTree tree;
    // Here the tree comes from the manager's own transfer rather than from StoredSettings, so
    // names, types and version are those it writes today.
    TypeTreeGenerate generate(tree);
    written.VirtualTransfer(generate);
    BinaryWrite writer;
    written.VirtualTransfer(writer);
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
        if (bigEndian)
        {
            std::string error;
            ASSERT_TRUE(SwapStreamToBigEndian(tree, bytes, nullptr, &error)) << error;
            // Proves that the swap changed something. Without this, a swap and a reader that both
            // ignored the byte order would pass the big-endian round together.
            ASSERT_NE(0, std::memcmp(bytes.data(), writer.GetData(), bytes.size()));
        }
        // Installed anew each round, so values read in the little-endian round cannot make the
        // big-endian one pass.
        TestManagerSlot<PhysicsManager> other{ManagerContext::kPhysicsManager};
        PhysicsManager& read = other.Install();
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(), bigEndian ? kTransferSwapEndian : kTransferNoOptions);
        read.VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError());
        ExpectSameSettings(written, read);
    }
}

TEST_F(PhysicsManagerTest, StoredMatrixIsBroughtToThirtyTwoRows)
{
    // Every stored row ignores layer 3; added rows collide with everything.
    for (size_t rows : {size_t(20), size_t(40), size_t(0)})
    {
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << rows << " rows" << (bigEndian ? ", big-endian" : ""));
            StoredSettings stored;
            stored.matrix.clear();
            // 0xFFFFFFF7 has only bit 3 clear. Rows from 32 on are zero, meaning they ignore
            // everything, so with 40 rows a surplus row that got into the matrix would show up.
            // With 20 rows, layers 0 to 19 must ignore layer 3 and layers 20 to 31 must not.
            for (size_t i = 0; i < rows; ++i)
                stored.matrix.push_back(i < 32 ? 0xFFFFFFF7u : 0u);
            PhysicsManager& m = InstallManager();
            ASSERT_TRUE(stored.ReadInto(m, bigEndian));
            ASSERT_EQ(32u, m.GetLayerCollisionMatrix().size());
            for (size_t i = 0; i < 32; ++i)
                EXPECT_EQ(i < rows, m.GetIgnoreLayerCollision(static_cast<int>(i), 3)) << "row " << i;
            // Row 25 was not among the 20 stored, so it must be completely filled, not just
            // correct in the bit for layer 3.
            if (rows == 20)
            {
                EXPECT_EQ(kAll, m.GetLayerCollisionMatrix()[25]);
            }
        }
    }
}

TEST_F(PhysicsManagerTest, AsymmetricStoredMatrixIsReadSymmetrically)
{
    StoredSettings stored;
    stored.matrix[3] &= ~(1u << 5); // row 3 ignores layer 5, row 5 still collides with 3
    PhysicsManager& m = InstallManager();
    ASSERT_TRUE(stored.ReadInto(m));
    EXPECT_TRUE(m.GetIgnoreLayerCollision(3, 5));
    EXPECT_TRUE(m.GetIgnoreLayerCollision(5, 3));
    // A neighbouring pair stays as stored: making the matrix symmetric may only spread the ignored
    // pair to its mirror bit.
    EXPECT_FALSE(m.GetIgnoreLayerCollision(3, 4));
}

TEST_F(PhysicsManagerTest, SolverIterationsAreClampedAndContactOffsetMustBePositive)
{
    struct Case
    {
        int32_t stored;
        int32_t expected;
    };
    // The accepted range is 1 to 255, and both iteration counts follow it: 0 and -4 rise to 1, 300
    // drops to 255, while 6 and the upper limit itself pass unchanged.
    for (const Case& c : {Case{0, 1}, Case{-4, 1}, Case{300, 255}, Case{6, 6}, Case{255, 255}})
    {
        SCOPED_TRACE(c.stored);
        StoredSettings stored;
        stored.solver = c.stored;
        stored.velocity = c.stored;
        PhysicsManager& m = InstallManager();
        ASSERT_TRUE(stored.ReadInto(m));
        EXPECT_EQ(c.expected, m.GetDefaultSolverIterations());
        EXPECT_EQ(c.expected, m.GetDefaultSolverVelocityIterations());
    }
    // Unlike the iteration counts, an offset that is not positive is not moved to the nearest
    // limit: it is refused with a message and 0.01, the default, is in force afterwards. Zero is
    // tested because it is the boundary and is refused too.
    for (float offset : {0.0f, -1.0f})
    {
        LogCapture capture;
        StoredSettings stored;
        stored.contactOffset = offset;
        PhysicsManager& m = InstallManager();
        ASSERT_TRUE(stored.ReadInto(m));
        EXPECT_EQ(0.01f, m.GetDefaultContactOffset());
        EXPECT_TRUE(capture.Contains("The default contact offset must be greater than zero"));
    }
}

TEST_F(PhysicsManagerTest, OlderStoredVersions)
{
    // One manager serves all the blocks, so what an earlier block read is still there. Blocks that
    // check for a particular outcome first set the field to something else.
    PhysicsManager& m = InstallManager();
    {
        StoredSettings v10;
        v10.version = 10;
        v10.speed = 99.0f;
        ASSERT_TRUE(v10.ReadInto(m));
        // The stored 99 is not used: data of version 10 gives 7, which is neither the stored value
        // nor the current default of 50.
        EXPECT_EQ(7.0f, m.m_DefaultMaxAngularSpeed);
    }
    {
        StoredSettings v12;
        v12.version = 12;
        // Version 12 data carries this spelling of the name, so it must stay exactly as it is for
        // the lookup to be tested.
        v12.speedName = "m_DefaultMaxAngluarSpeed";
        v12.speed = 12.5f;
        ASSERT_TRUE(v12.ReadInto(m));
        EXPECT_EQ(12.5f, m.m_DefaultMaxAngularSpeed);
    }
    {
        StoredSettings v13;
        v13.speed = 13.5f;
        ASSERT_TRUE(v13.ReadInto(m));
        EXPECT_EQ(13.5f, m.m_DefaultMaxAngularSpeed);
    }
    for (bool pcm : {true, false})
    {
        StoredSettings v3;
        v3.version = 3;
        v3.storePCM = true;
        v3.pcm = pcm;
        // 7 is neither possible result, so a read that left the field alone would fail in both
        // rounds.
        m.m_ContactsGeneration = 7;
        ASSERT_TRUE(v3.ReadInto(m));
        EXPECT_EQ(pcm ? 1 : 0, m.m_ContactsGeneration);
    }
    {
        StoredSettings v7;
        v7.version = 7;
        v7.storeAutoSync = false;
        // Starts false so that true can only come from the read: in version 7 data the missing
        // field means the setting is on.
        m.m_AutoSyncTransforms = false;
        ASSERT_TRUE(v7.ReadInto(m));
        EXPECT_TRUE(m.m_AutoSyncTransforms);
        StoredSettings v8 = StoredSettings();
        v8.version = 8;
        v8.storeAutoSync = false;
        // Needed because the version 7 read just turned it on. From version 8 a missing field no
        // longer switches it on, and the false set here must survive.
        m.m_AutoSyncTransforms = false;
        ASSERT_TRUE(v8.ReadInto(m));
        EXPECT_FALSE(m.m_AutoSyncTransforms);
    }
    {
        StoredSettings v1;
        v1.version = 1;
        v1.triggersName = "m_RaycastsHitTriggers";
        v1.triggers = false;
        m.m_QueriesHitTriggers = true;
        ASSERT_TRUE(v1.ReadInto(m));
        EXPECT_FALSE(m.m_QueriesHitTriggers);
    }
}

TEST_F(PhysicsManagerTest, FormerFieldNamesAreRead)
{
    // Keeps version 13, so the old names have to be found whatever the stored version says.
    StoredSettings old;
    old.bounceName = "m_BounceTreshold";
    old.bounce = 7.0f;
    old.solverName = "m_SolverIterationCount";
    old.solver = 9;
    old.velocityName = "m_SolverVelocityIterations";
    old.velocity = 4;
    PhysicsManager& m = InstallManager();
    ASSERT_TRUE(old.ReadInto(m));
    EXPECT_EQ(7.0f, m.m_BounceThreshold);
    EXPECT_EQ(9, m.GetDefaultSolverIterations());
    EXPECT_EQ(4, m.GetDefaultSolverVelocityIterations());
    // The velocity count has two former names; reading again into the same manager must replace
    // the 4 with 5.
    old.velocityName = "m_SolverVelocityIterationCount";
    old.velocity = 5;
    ASSERT_TRUE(old.ReadInto(m));
    EXPECT_EQ(5, m.GetDefaultSolverVelocityIterations());
}

TEST_F(PhysicsManagerTest, KitValuesAreTakenOverOnlyWhileTheKitIsUp)
{
    PhysicsManager& m = InstallManager();
    // The order matters: the manager is installed while the kit is up, and the kit goes away
    // before the read. The stored 20 and 0.3 are then passed over, and 6 and 0.01 remain, yet the
    // read itself still succeeds.
    CleanupPhysicsModule();
    StoredSettings stored;
    stored.solver = 20;
    stored.contactOffset = 0.3f;
    ASSERT_TRUE(stored.ReadInto(m));
    EXPECT_EQ(6, m.GetDefaultSolverIterations());
    EXPECT_EQ(0.01f, m.GetDefaultContactOffset());
    EXPECT_EQ(Vector3f(0.0f, -20.0f, 0.0f), m.m_Gravity) << "world values are always read";
}

TEST_F(PhysicsManagerTest, LayerQueriesOutOfRangeAreRefused)
{
    PhysicsManager& m = InstallManager();
    LogCapture capture;
    // Layers run from 0 to 31, so 32 and -1 are the first values outside on either side, tried
    // once as each argument. The answer for such a layer is false, the same as for a colliding
    // pair; only the message tells them apart.
    EXPECT_FALSE(m.GetIgnoreLayerCollision(32, 0));
    EXPECT_FALSE(m.GetIgnoreLayerCollision(0, -1));
    EXPECT_TRUE(capture.Contains("layer numbers must be between 0 and 31"));
    m.IgnoreLayerCollision(3, 5, true);
    EXPECT_TRUE(m.GetIgnoreLayerCollision(3, 5));
    EXPECT_TRUE(m.GetIgnoreLayerCollision(5, 3));
    EXPECT_FALSE(m.GetIgnoreLayerCollision(3, 6));
}
