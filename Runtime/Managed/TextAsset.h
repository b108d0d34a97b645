#pragma once
// An asset that carries raw text or bytes ("m_Script"), read by scripts through
// TevraEngine.TextAsset.text. The stored length, not a terminator, delimits the text: zero bytes
// inside it are kept.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/CoreString.h"

class TextAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TextAsset, NamedObject)

    TextAsset(MemLabelId label, ObjectCreationMode mode);
    ~TextAsset() override;

    const core::string& GetScript() const { return m_Script; }
    // Replaces the text.
    void SetScript(const core::string& text);

protected:
    core::string m_Script;
};
