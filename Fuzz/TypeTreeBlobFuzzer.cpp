// Type trees read from arbitrary bytes in every stored form: the first byte picks the file
// version and the byte order. A tree that is accepted must be well formed, walk cleanly, and
// survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"

namespace
{
const int kVersions[] = {2, 3, 9, 10, 11, 12, 17, 18, 22};

void Walk(TypeTreeIterator it, int depth)
{
    for (; !it.IsNull(); it = it.Next())
    {
        (void)it.Type();
        (void)it.Name();
        (void)it.ByteOffset();
        if (depth > TypeTree::kMaxLevels)
            abort();
        Walk(it.Children(), depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int version = kVersions[data[0] % (sizeof(kVersions) / sizeof(kVersions[0]))];
    const bool swap = (data[0] & 0x80) != 0;
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;
    TypeTree tree;
    if (!ReadTypeTree(tree, cursor, end, version, swap))
        return 0;
    if (cursor < data + 1 || cursor > end || !IsTypeTreeWellFormed(tree))
        abort();
    Walk(tree.Root(), 0);

    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteTypeTree(tree, written, version, swap);
    const uint8_t* again = written.data();
    TypeTree back;
    if (!ReadTypeTree(back, again, written.data() + written.size(), version, swap) ||
        again != written.data() + written.size() || !IsTypeTreeEqual(tree.Root(), back.Root()))
        abort();
    return 0;
}
