/*
 * Carries the preload list between its in-memory form, plain instance IDs, and its stored form,
 * object references. One Transfer body serves the passes that write, read and remap, and
 * compile-time tests choose what each one does.
 */
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeAttributes.h"

PreloadData::PreloadData(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Assets(MemLabelId{kMemDynamicArrayId}), m_Dependencies(label)
{
}

PreloadData::~PreloadData() = default;

template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // In memory the references are instance IDs; stored they are object references, which the
    // transfer turns into instance IDs (reading) or remaps.
    dynamic_array<PPtr<Object>> assets(MemLabelId{kMemTempAllocId});
    assets.reserve(m_Assets.size());
    for (int32_t instanceID : m_Assets)
        assets.push_back(PPtr<Object>::FromInstanceID(instanceID));
    transfer.Transfer(assets, "m_Assets");
    transfer.Align();
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping())
    {
        // Only a pass that can change the references copies them back; a writing pass leaves
        // m_Assets as it was. Resizing without initialising is enough because the loop below fills
        // each slot.
        m_Assets.resize_uninitialized(assets.size());
        for (size_t i = 0; i < assets.size(); ++i)
            m_Assets[i] = assets[i].GetInstanceID();
    }
    // Remapping concerns object references, and the strings and the flag below hold none, so that
    // pass ends here.
    if constexpr (TransferFunction::IsRemapping())
        return;
    else
    {
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Align();
        transfer.Transfer(m_ExplicitDataLayout, "m_ExplicitDataLayout");
    }
}

IMPLEMENT_OBJECT_CLASS_FULL(PreloadData, kClassIDPreloadData, kTypeNoFlags, "", nullptr, nullptr, nullptr,
                            kNoObjectReferencesAttributes, 1)
IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
