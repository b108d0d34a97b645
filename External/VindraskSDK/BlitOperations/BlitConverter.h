#pragma once
// Row conversion between pixel formats: the converter table (one cell per ordered pair of
// converter formats), pairs without a cell in two stages through an intermediate format, and
// the per-operation converter that owns the intermediate row.
//
//   FormatConverter converter = BuildFormatConverter(kTexFormatRGB565, kTexFormatRGBA32);
//   if (IsFormatConverterUsable(converter)) RunFormatConverter(converter, span);
//   FreeFormatConverter(converter);
#include "External/VindraskSDK/BlitOperations/BlitPixelFormats.h"

struct ConverterCell
{
    BlitRowRoutine generic = nullptr; // null: the cell is empty
    BlitRowRoutine vector = nullptr;  // whole steps of several pixels at once
    uint8_t pixelsPerStep = 0;
    uint8_t slackBytes = 0; // bytes the vector routine may read or write past its last step
};

// The cell of a pair; null when either format has no converter index. Built once, on first
// use, by whichever thread gets there first; read-only afterwards.
const ConverterCell* GetConverterCell(TextureFormat source, TextureFormat destination);
// Builds the converter table now (it is otherwise built on first use).
void EnsureConverterTable();

// Runs the vector routine on the whole steps that keep inside the row and the generic one on
// the rest.
void InvokeConverterCell(const BlitSpan& span, const void* cell);
BlitFunction MakeCellFunction(const ConverterCell& cell);
BlitFunction LookupConverter(TextureFormat source, TextureFormat destination);

struct FormatConverter
{
    bool twoStage = false;
    BlitFunction stage1;
    BlitFunction stage2;
    uint8_t* rowBuffer = nullptr;
    uint32_t capacity = 0;
    uint32_t intermediateBytesPerPixel = 0;
    TextureFormat intermediateFormat = kTexFormatNone;
};

FormatConverter BuildFormatConverter(TextureFormat source, TextureFormat destination);
// Direct with a stage, or two-stage with both stages.
bool IsFormatConverterUsable(const FormatConverter& converter);
void ReserveConverterBuffer(FormatConverter& converter, uint64_t pixelCount);
void RunFormatConverter(FormatConverter& converter, const BlitSpan& span);
void FreeFormatConverter(FormatConverter& converter);

// The vector routines, for the table and for tests that hold them against the generic ones.
struct VectorConverter
{
    TextureFormat source;
    TextureFormat destination;
    BlitRowRoutine routine;
    uint8_t pixelsPerStep;
    uint8_t slackBytes;
};
extern const VectorConverter kVectorConverters[27];
