/*
 * Decodes raw LZMA data with liblzma, either a whole buffer at once or piece by piece. Both ways
 * set up the decoder from the property bytes in InitDecoder, point the lzma_stream at the caller's
 * buffers and let RunDecoder loop; the byte counts come from the stream's running totals. A
 * whole-buffer decode keeps its stream on the stack, while the piecewise one keeps it in a heap
 * state that must go through CreateStreamState first and DestroyStreamState last.
 */
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"
#include <lzma.h>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
void* LzmaAllocate(void*, size_t count, size_t size)
{
    // Refuses a product that would wrap around, which would otherwise give a block smaller than
    // liblzma asked for.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    // Running out of memory has to come back as null, which liblzma turns into an error code.
    return AllocateAligned(count * size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void LzmaFree(void*, void* pointer)
{
    if (pointer != nullptr)
        FreeWithLabel(pointer, kMemFile);
}

const lzma_allocator kLzmaAllocator = {&LzmaAllocate, &LzmaFree, nullptr};

struct LzmaStreamState
{
    lzma_stream stream;
    // False until the property bytes have been taken; the next DecompressStream call then expects
    // them at the front of its input.
    bool initialised;
};

// Sets up a raw decoder from the 5 property bytes, with the dictionary capped at maxDictionary.
bool InitDecoder(lzma_stream& stream, const uint8_t* properties, uint64_t maxDictionary)
{
    lzma_filter filters[2];
    filters[0].id = LZMA_FILTER_LZMA1;
    filters[0].options = nullptr;
    // Marks the end of the filter list for liblzma.
    filters[1].id = LZMA_VLI_UNKNOWN;
    filters[1].options = nullptr;
    if (lzma_properties_decode(&filters[0], &kLzmaAllocator, properties, kLzmaPropertiesSize) != LZMA_OK)
        return false;
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    // A dictionary larger than the data can never be reached back into; liblzma's minimum is 4 KiB.
    uint64_t cap = maxDictionary < 4096 ? 4096 : maxDictionary;
    // With a 100000-byte output, a dictionary of 1 GiB is cut to 100000; with a 1000-byte output
    // it becomes 4096. The cast loses nothing, because cap is below a 32-bit value here.
    if (options->dict_size > cap)
        options->dict_size = static_cast<uint32_t>(cap);
    const lzma_ret result = lzma_raw_decoder(&stream, filters);
    // lzma_properties_decode allocated the options through kLzmaAllocator and left them to the
    // caller, so they are freed whether or not the decoder could be set up.
    LzmaFree(nullptr, options);
    return result == LZMA_OK;
}

// Runs the decoder until the output is full, the data ends, or no progress is made. False on a
// decoder error.
bool RunDecoder(lzma_stream& stream, bool finish)
{
    for (;;)
    {
        // Both counters can only fall, so an unchanged sum means that neither input nor output
        // moved.
        const size_t before = stream.avail_in + stream.avail_out;
        const lzma_ret result = lzma_code(&stream, finish ? LZMA_FINISH : LZMA_RUN);
        if (result == LZMA_STREAM_END)
            return true;
        if (result == LZMA_BUF_ERROR)
            return true; // no progress possible: the caller sees what was produced
        if (result != LZMA_OK)
            return false;
        if (stream.avail_out == 0 || stream.avail_in + stream.avail_out == before)
            return true;
    }
}
} // namespace

bool LzmaDecompressor::Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize)
{
    // This failure and a failed setup leave both of the caller's sizes untouched.
    if (*sourceSize < kLzmaPropertiesSize)
        return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    stream.allocator = &kLzmaAllocator;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    if (!InitDecoder(stream, bytes, *destinationSize))
    {
        lzma_end(&stream);
        return false;
    }
    stream.next_in = bytes + kLzmaPropertiesSize;
    stream.avail_in = *sourceSize - kLzmaPropertiesSize;
    stream.next_out = static_cast<uint8_t*>(destination);
    stream.avail_out = *destinationSize;
    // With no room the decoder isn't run, and the call succeeds with 5 bytes consumed and 0
    // produced. After a decoder error the sizes are still updated, to what was handled up to that
    // point.
    const bool succeeded = *destinationSize == 0 || RunDecoder(stream, false);
    *sourceSize = kLzmaPropertiesSize + static_cast<size_t>(stream.total_in);
    *destinationSize = static_cast<size_t>(stream.total_out);
    lzma_end(&stream);
    return succeeded;
}

bool LzmaDecompressor::CreateStreamState(void** state)
{
    // *state must hold null or a state made here earlier, since any other value is taken for an
    // existing state and reset.
    LzmaStreamState* lzmaState = static_cast<LzmaStreamState*>(*state);
    if (lzmaState == nullptr)
    {
        lzmaState = TEVRA_NEW(LzmaStreamState, kMemFile)();
        lzmaState->stream = LZMA_STREAM_INIT;
        lzmaState->stream.allocator = &kLzmaAllocator;
        *state = lzmaState;
    }
    else
    {
        // Frees the old decoder's memory before the stream is overwritten; otherwise the only
        // pointer to it would be lost.
        lzma_end(&lzmaState->stream);
        lzmaState->stream = LZMA_STREAM_INIT;
        lzmaState->stream.allocator = &kLzmaAllocator;
    }
    lzmaState->initialised = false;
    return true;
}

void LzmaDecompressor::DestroyStreamState(void* state)
{
    LzmaStreamState* lzmaState = static_cast<LzmaStreamState*>(state);
    if (lzmaState == nullptr)
        return;
    lzma_end(&lzmaState->stream);
    TEVRA_DELETE(lzmaState, kMemFile);
}

bool LzmaDecompressor::DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                        size_t* destinationSize, bool final)
{
    LzmaStreamState* lzmaState = static_cast<LzmaStreamState*>(state);
    // The incoming sizes are saved and the outputs zeroed first, so that every early failure
    // reports nothing consumed or produced.
    const size_t available = *sourceSize;
    const size_t room = *destinationSize;
    *sourceSize = 0;
    *destinationSize = 0;
    if (lzmaState == nullptr)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    size_t skipped = 0;
    if (!lzmaState->initialised)
    {
        // The property bytes must arrive together in one piece. With fewer, the state stays
        // uninitialised and the caller can try again with more.
        if (available < kLzmaPropertiesSize || bytes == nullptr)
            return false;
        if (!InitDecoder(lzmaState->stream, bytes, kLzmaMaxDictionarySize))
            return false;
        lzmaState->initialised = true;
        skipped = kLzmaPropertiesSize;
    }
    lzma_stream& stream = lzmaState->stream;
    // The totals run over the whole stream, so the difference gives this piece. If a first call
    // uses all of 105 bytes, it reports 5 + 100; a second one using 50 moves the total from 100 to
    // 150 and reports 50.
    const uint64_t inBefore = stream.total_in;
    const uint64_t outBefore = stream.total_out;
    stream.next_in = bytes != nullptr ? bytes + skipped : nullptr;
    stream.avail_in = available - skipped;
    stream.next_out = static_cast<uint8_t*>(destination);
    stream.avail_out = room;
    const bool succeeded = room == 0 || RunDecoder(stream, final);
    *sourceSize = skipped + static_cast<size_t>(stream.total_in - inBefore);
    *destinationSize = static_cast<size_t>(stream.total_out - outBefore);
    // The source belongs to the caller and may be gone by the next call. Input that was not
    // consumed is not kept either, so the caller has to pass it again.
    stream.next_in = nullptr;
    stream.avail_in = 0;
    return succeeded;
}
