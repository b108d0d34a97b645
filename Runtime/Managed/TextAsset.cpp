#include "Runtime/Managed/TextAsset.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

namespace
{
// The text's stored flags: hidden in the editor, and one bit the stored form has always carried.
constexpr uint32_t kScriptTextMetaFlags = kMetaHideInEditor | 0x4000000u;
} // namespace

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Script(kMemString) {}

TextAsset::~TextAsset() = default;

void TextAsset::SetScript(const core::string& text)
{
    m_Script = text;
}

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kScriptTextMetaFlags);
}

IMPLEMENT_OBJECT_CLASS(TextAsset, kClassIDTextAsset, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
