#pragma once
// Where a reader of the objects held by reference finds the layout that an entry's class had
// when the data was written: a serialized file keeps one tree per class so held (its reference
// types), named by the names of the entry's type record ("class", "ns", "asm" as stored).
class TypeTree;

class ReferenceTypeLayouts
{
public:
    // The stored tree of the class (root "Base" of the class's name, its fields as children), or
    // null when the source keeps none for it.
    virtual const TypeTree* FindReferenceTypeLayout(const char* className, const char* classNamespace,
                                                    const char* assemblyName) const = 0;

protected:
    ~ReferenceTypeLayouts() = default;
};
