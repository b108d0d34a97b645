#pragma once
// The object with local ID 1 of every shared-assets file: the assets a scene load reads before
// the scene's own objects, and the names of the files this file depends on.
//
// Stored form: "m_Name"; "m_Assets" (a vector of object references, aligned); "m_Dependencies"
// (a vector of strings, aligned); "m_ExplicitDataLayout" (bool, not aligned).
#include <cstdint>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

class PreloadData : public NamedObject
{
    DECLARE_OBJECT_CLASS(PreloadData, NamedObject)

    PreloadData(MemLabelId label, ObjectCreationMode mode);
    ~PreloadData() override;

    // The unused-asset collection marks it without following its references: assets listed
    // only here are not kept alive by it.
    bool HasNoObjectReferences() const override { return true; }

    // Instance IDs of the assets to preload.
    dynamic_array<int32_t> m_Assets;
    // Names of the files this file depends on: kept and stored, not acted on.
    dynamic_array<core::string> m_Dependencies;
    bool m_ExplicitDataLayout = false;
};
