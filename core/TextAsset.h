#pragma once

#include "core/ClassIDs.h"
#include "core/NamedObject.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/EngineString.h"

// A text asset (class ID 49): a block of text or raw bytes from the data files, the base of the
// script asset (MonoScript) and of the shader asset. The content may hold any bytes, zeros
// included; scripts read it as text or as bytes. Main thread.
class TextAsset : public NamedObject
{
public:
    QUARN_CLASS_PREAMBLE(TextAsset, NamedObject)

    TextAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // Nothing to do after loading.
    void OnAfterLoad(AwakeFromLoadMode mode) override {}

    // The named object's fields, then m_Script (the content) and m_PathName, each a string field
    // (meta flag 1) followed by 4-byte alignment.
    QUARN_DECLARE_SERIALIZE(TextAsset)

    // Stores the text as the content. Unless force is set, content that is not valid UTF-8 (up to
    // its first zero byte, as far as a managed string would be made of it) keeps only its bytes
    // 0 to 126, in order. Always true.
    virtual bool SetScript(const EngineString& text, bool force);
    // SetScript without force.
    virtual bool SetScriptText(const EngineString& text) { return SetScript(text, false); }
    // The class name of the script the asset stands for; empty for a plain text asset.
    virtual const EngineString& GetScriptClassName() const;

    // Stores the text unchanged (the shader asset's source).
    void SetScriptDirect(const EngineString& text) { m_Script = text; }
    // All content bytes.
    const EngineString& GetScript() const { return m_Script; }

    const EngineString& GetPathName() const { return m_PathName; }
    void SetPathName(const EngineString& path) { m_PathName = path; }

protected:
    EngineString m_Script;
    EngineString m_PathName;  // where the asset was made from; carried, not used at run time
};

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kMetaFlagHideInEditor);
    transfer.Transfer(m_PathName, "m_PathName", kMetaFlagHideInEditor);
}

// True when the bytes up to the first zero byte (or the end) are well-formed UTF-8: no stray
// continuation byte, no overlong form, no surrogate, nothing above U+10FFFF, no cut sequence.
bool IsValidUTF8UpToZero(const char* bytes, size_t length);
