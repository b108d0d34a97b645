#pragma once
// The plain stream's routine table, one layout for its reader and its writer: per serializable
// field type, in the shared order, the bytes a value takes, whether an alignment to 4 follows it,
// and whether a fixed buffer may hold it. Stream names one side's routines:
//
//   struct ReadStream
//   {
//       template <size_t kSize, bool kAlign> static constexpr TransferTypeRoutines Plain(bool fixedBuffer);
//       static constexpr TransferTypeRoutines String();
//       template <class T, size_t kStoredSize> static constexpr TransferTypeRoutines Native();
//   };
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"

template <class Stream>
struct PlainStreamRoutineTable
{
    // kStoredSize of a native value is the least number of bytes one takes in the stream, which
    // bounds the element count a reader accepts.
    static constexpr TransferTypeRoutines kRoutines[kSerializableTypeCount] = {
        Stream::template Plain<4, false>(true),         // Int32
        Stream::template Plain<1, true>(true),          // Boolean
        Stream::template Plain<4, false>(true),         // Single
        Stream::String(),                               // String
        Stream::template Plain<12, false>(false),       // Vector3
        Stream::template Plain<12, false>(false),       // Vector3Int
        Stream::template Plain<8, false>(false),        // Vector2
        Stream::template Plain<8, false>(false),        // Vector2Int
        Stream::template Plain<16, false>(false),       // Quaternion
        Stream::template Plain<16, false>(false),       // Color
        Stream::template Plain<24, false>(false),       // Bounds
        Stream::template Plain<24, false>(false),       // BoundsInt
        Stream::template Plain<1, true>(true),          // Byte
        Stream::template Plain<2, true>(true),          // Int16
        Stream::template Plain<8, false>(true),         // Int64
        Stream::template Plain<2, true>(true),          // Char
        Stream::template Plain<16, false>(false),       // Vector4
        Stream::template Plain<16, false>(false),       // Rect
        Stream::template Plain<16, false>(false),       // RectInt
        Stream::template Plain<64, false>(false),       // Matrix4x4
        Stream::template Plain<4, false>(false),        // Color32
        Stream::template Plain<4, false>(false),        // LayerMask
        Stream::template Plain<4, true>(false),         // PropertyName
        Stream::template Plain<108, false>(false),      // SphericalHarmonicsL2
        Stream::template Native<AnimationCurve, 16>(),  // AnimationCurve
        Stream::template Native<Gradient, 168>(),       // Gradient
        Stream::template Native<RectOffsetValue, 16>(), // RectOffset
        Stream::template Plain<1, true>(true),          // SByte
        Stream::template Plain<2, true>(true),          // UInt16
        Stream::template Plain<4, false>(true),         // UInt32
        Stream::template Plain<8, false>(true),         // UInt64
        Stream::template Plain<8, false>(true),         // Double
    };
};
