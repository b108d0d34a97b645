/*
 * Swaps a byte vector in place through the type-tree stream walker, with a small adapter that
 * answers the walker's class lookups from the caller's layouts.
 */
#include "Runtime/Testing/BigEndianStreams.h"
#include "DataBuilder/TypeTreeStreamWalker.h"
#include "Runtime/Serialize/ReferenceTypeLayouts.h"

namespace
{
class HeldLayouts : public ReferencedClassLayouts
{
public:
    explicit HeldLayouts(const ReferenceTypeLayouts* layouts) : m_Layouts(layouts) {}
    const TypeTree* Find(const std::string& className, const std::string& classNamespace,
                         const std::string& assemblyName) override
    {
        // Without layouts each lookup answers null, the same answer as for a class that has none.
        return m_Layouts != nullptr
                   ? m_Layouts->FindReferenceTypeLayout(className.c_str(), classNamespace.c_str(), assemblyName.c_str())
                   : nullptr;
    }

private:
    // Borrowed: the layouts must outlive this adapter, which lives for one call.
    const ReferenceTypeLayouts* m_Layouts;
};
} // namespace

bool SwapStreamToBigEndian(const TypeTree& tree, std::vector<uint8_t>& bytes, const ReferenceTypeLayouts* layouts,
                           std::string* error)
{
    HeldLayouts held(layouts);
    return SwapTypeTreeStream(tree, bytes.data(), bytes.size(), error, &held);
}
