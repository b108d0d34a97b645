// The stored forms of the texture base: the part every texture writes first, and the sampler
// state in its current layout and in the first one, whose single wrap mode sets all three axes.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// The sampler state as the first stored version held it.
struct VersionOneTextureSettings
{
    // SettingsOfBothVersions expects exactly these four defaults back, so changing one here means
    // changing its expectation there.
    int32_t m_FilterMode = 2;
    int32_t m_Aniso = 3;
    float m_MipBias = 0.5f;
    int32_t m_WrapMode = 2;

    // The name is the one the current layout stores too, so the two stored forms differ in version
    // and fields but not in type.
    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The requires check drops the call at compile time for a transfer that has no SetVersion,
        // so one body serves transfers with and without versions.
        if constexpr (requires { transfer.SetVersion(int16_t{1}); })
            transfer.SetVersion(1);
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};

template <class Settings>
struct SettingsHolder
{
    // Both instantiations store the member under the same name, which lets a holder of the current
    // settings be read from what the old holder wrote.
    Settings m_TextureSettings;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    }
};

// Writes the holder with its type tree and reads it back as the current settings.
template <class Settings>
TextureSettings ReadBack(SettingsHolder<Settings>& stored, bool& failed)
{
    // The tree and the bytes must come from the same object, because the reader finds the fields
    // in the bytes through the tree. The result is the current layout whatever Settings is, so a
    // change of version happens inside the read.
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.TransferRoot(stored, TypeOf<SizedTestTexture>());
    BinaryWrite writer;
    stored.Transfer(writer);
    SettingsHolder<TextureSettings> read;
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    reader.TransferRoot(read, TypeOf<SizedTestTexture>());
    failed = reader.HasError();
    return read.m_TextureSettings;
}

// Lists the direct children of a node in stored order without going deeper; a node without
// children gives an empty list.
std::vector<std::string> FieldNames(const TypeTree& tree, int node)
{
    std::vector<std::string> names;
    for (int child = tree.GetFirstChild(node); child != TypeTree::kNone; child = tree.GetNextSibling(child))
        names.push_back(tree.GetFieldName(child));
    return names;
}

class TextureStoredForm : public TextureDeviceTest
{
};
} // namespace

TEST_F(TextureStoredForm, TheTexturePartComesFirstAndIsAligned)
{
    SizedTestTexture* texture = MakeTexture();
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    texture->VirtualTransfer(generate);
    // The whole list is compared, so an extra field or a changed order fails as well as a missing
    // one.
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_ForcedFallbackFormat", "m_DownscaleFallback"}),
              FieldNames(tree, 0));

    // Four letters end the name on a 4-byte boundary, so a longer name would change the size
    // expected below. The values 13 and true differ from the defaults of a fresh texture, so a
    // field that was not read back shows.
    texture->SetName("Moss");
    texture->SetForcedFallbackFormat(13);
    texture->SetDownscaleFallback(true);
    BinaryWrite writer;
    texture->VirtualTransfer(writer);
    // Name (4 + 4 bytes), fallback format (4), the flag padded to 4.
    ASSERT_EQ(16u, writer.GetSize());
    SizedTestTexture* read = MakeTexture();
    // This reader gets no type tree and goes by position alone, so it depends on reading in the
    // order of writing.
    BinaryRead reader(writer.GetData(), writer.GetSize());
    read->VirtualTransfer(reader);
    EXPECT_STREQ("Moss", read->GetName());
    EXPECT_EQ(13, read->GetForcedFallbackFormat());
    EXPECT_TRUE(read->GetDownscaleFallback());

    SizedTestTexture* fresh = MakeTexture();
    EXPECT_EQ(4, fresh->GetForcedFallbackFormat());
    EXPECT_FALSE(fresh->GetDownscaleFallback());
}

TEST_F(TextureStoredForm, SettingsOfBothVersions)
{
    SettingsHolder<TextureSettings> current;
    // The three wrap modes are 1, 2 and 3, so two axes swapped on the way would be noticed.
    current.m_TextureSettings.m_FilterMode = 0;
    current.m_TextureSettings.m_Aniso = 8;
    current.m_TextureSettings.m_MipBias = -1.5f;
    current.m_TextureSettings.m_WrapU = 1;
    current.m_TextureSettings.m_WrapV = 2;
    current.m_TextureSettings.m_WrapW = 3;
    // Starts as true, so the check below passes only if ReadBack sets it.
    bool failed = true;
    TextureSettings read = ReadBack(current, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(0, read.m_FilterMode);
    EXPECT_EQ(8, read.m_Aniso);
    EXPECT_EQ(-1.5f, read.m_MipBias);
    EXPECT_EQ(1, read.m_WrapU);
    EXPECT_EQ(2, read.m_WrapV);
    EXPECT_EQ(3, read.m_WrapW);

    // Nothing is assigned here: the defaults of the old struct are the stored data, and its one
    // wrap mode 2 must arrive in U, V and W.
    SettingsHolder<VersionOneTextureSettings> old;
    read = ReadBack(old, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(2, read.m_FilterMode);
    EXPECT_EQ(3, read.m_Aniso);
    EXPECT_EQ(0.5f, read.m_MipBias);
    EXPECT_EQ(2, read.m_WrapU);
    EXPECT_EQ(2, read.m_WrapV);
    EXPECT_EQ(2, read.m_WrapW);

    // The current layout names its type and version.
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.TransferRoot(current, TypeOf<SizedTestTexture>());
    // Node 0 is the root, and the settings are looked up by name among its children. The assert
    // comes next because the index is used to read the tree.
    const int settings = tree.FindChild(0, "m_TextureSettings");
    ASSERT_NE(TypeTree::kNone, settings);
    EXPECT_STREQ("GLTextureSettings", tree.GetTypeName(settings));
    EXPECT_EQ((std::vector<std::string>{"m_FilterMode", "m_Aniso", "m_MipBias", "m_WrapU", "m_WrapV", "m_WrapW"}),
              FieldNames(tree, settings));
}
