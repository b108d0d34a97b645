/*
 * Makes records that pair a copy of the stored vector with a code; GetRecord is the case of code
 * 0.
 */
#include "Game/Units/Common/VectorTemplate.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
TaggedVector VectorTemplate::GetRecord()
{
    return MakeRecord(0);
}

TaggedVector VectorTemplate::MakeRecord(int32_t code)
{
    TaggedVector record;
    record.vector = vector;
    record.code = code;
    return record;
}

TaggedVector VectorTemplate::MakeScaledRecord(int32_t code, float factor)
{
    TaggedVector record = MakeRecord(code);
    // Scales the record's copy and leaves the stored vector alone: (1, 2, 3) with factor 2 gives
    // (2, 4, 6).
    record.vector = TevraEngine::Vector3::op_Multiply(vector, factor);
    return record;
}

OSK_DEFINE_CLASS(VectorTemplate, kGameImageName, kGameNamespace)
{
    OSK_FIELD(vector);
    OSK_METHOD(GetRecord);
    OSK_METHOD(MakeRecord, "code");
    OSK_METHOD(MakeScaledRecord, "code", "factor");
}
} // namespace Game
