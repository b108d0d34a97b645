#pragma once
// Reads a binary stream through the type tree it was written with, field by field by name: a
// field the stored data does not have keeps its value, a stored field the class no longer asks
// for is skipped by position arithmetic over the stored tree, a field stored with another basic
// type goes through a registered conversion (TypeConversions.h), a field stored under a former
// name is found through the renamed-field table, and a stream of the other byte order
// (kTransferSwapEndian) is swapped value by value.
//
// Before anything is read the whole stored object is walked once over the tree: a tree that is
// not well formed, a negative count, a count that the bytes left cannot hold, or data running
// past the end fails the read as a whole, with one error, and nothing is read. The walk and
// every container sized by the read are bounded by the stream's bytes, not by the tree's
// shape: elements that store nothing share one budget of as many elements as the stream has
// bytes (and at most 65536 per array).
//
// Fields asked for in stored order are found without a search. Where a search was needed, the
// reader remembers which sibling it ended at and, when the same name is asked for after the
// same field again (the next element of an array), repeats only the search's skips. A field
// name found equal to a stored one is remembered by address when it lies in the program's
// read-only data (a string literal, which never changes); names anywhere else are compared by
// their text every time (callers may build them in reused buffers). Type names from
// SerializeTypeName are static texts, so a match with a stored type name is remembered by
// address. What is remembered belongs to the reader, which reads one object on one thread.
//
// The first time a compound stored field (a struct, an element of an array of structs) is read,
// the reader records what each request under it came to: the stored field found and its offset
// from the compound's start, a copy, a conversion, or nothing stored. Later reads of the same
// stored field, asked for under the same type name from a start of the same alignment, follow
// that plan step by step while the transfer asks the same names and types in the same order;
// the first request that differs, or the end of the plan, hands the rest of the compound back
// to the search, resumed where the plan left it. Only fields whose offset cannot vary (every
// stored sibling before them has a fixed shape) and names that live in read-only memory enter
// a plan, so that following it reads exactly what the search would. A value converted by a
// standard conversion (TypeConversions.h) from a stored value of the width it reads is
// converted in place by its step, through the same conversion step the routine ends with.
//
//   SafeBinaryRead reader(storedTree, bytes, size, kTransferFileReferences);
//   object->VirtualTransfer(reader);
//
// Over a file's block reader:
//   SafeBinaryRead reader;
//   reader.Open(storedTree, start, size, options, label).InitRead(fileCache, start, size);
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTypeName.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

class ReferenceTypeLayouts;
struct StreamingInfo;
struct TypeRecord;

class SafeBinaryRead
{
public:
    // Converts the current stored field into the field at data (of the type the caller asked
    // for); true when it wrote the field.
    typedef bool (*ConversionFunction)(void* data, SafeBinaryRead& reader);
    // The part of a standard conversion after its read: the stored value, in the host's byte
    // order, into the field at data (TypeConversions.h).
    typedef void (*PlainConversionFunction)(const void* stored, void* data);

    // Results of BeginTransfer.
    enum : int
    {
        kFieldConverted = -1, // stored with another type
        kFieldMissing = 0,
        kFieldMatches = 1,
        kFieldMatchesFixedSize = 2,
    };

    // An empty reader; Open sets it up.
    SafeBinaryRead();
    // Reads [data, data + size) through the stored tree.
    SafeBinaryRead(const TypeTree& storedTree, const void* data, size_t size, uint32_t options = kTransferNoOptions);
    SafeBinaryRead(const SafeBinaryRead&) = delete;
    SafeBinaryRead& operator=(const SafeBinaryRead&) = delete;
    ~SafeBinaryRead();

    // Reads the object stored at [start, start + size) through the stored tree; the caller opens
    // the returned reader on its source over that range before the transfer.
    CachedReader& Open(const TypeTree& storedTree, uint64_t start, uint64_t size, uint32_t options,
                       MemLabelId objectLabel);

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return false; }
    bool WritesBackReferences() const { return true; }
    uint32_t GetFlags() const { return m_Options; }
    bool HasError() const { return m_Error || m_Cache->IsOutOfBounds(); }
    // Fails the read: a part of the data read by other means (a plain-stream tail) was corrupt.
    void MarkFailed() { m_Error = true; }
    bool ConvertEndianess() const { return (m_Options & kTransferSwapEndian) != 0; }
    MemLabelId GetMemoryLabel() const { return m_ObjectLabel; }
    // Where the objects held by reference in this stream find the layouts that their classes had
    // when they were written (a serialized file's reference types); null when the source keeps
    // none. Kept across Open.
    void SetReferenceTypeLayouts(const ReferenceTypeLayouts* layouts) { m_ReferenceLayouts = layouts; }
    const ReferenceTypeLayouts* GetReferenceTypeLayouts() const { return m_ReferenceLayouts; }
    // The position just past the stored object, walked over its tree (the walk that checks the
    // stream, done now when no field was read yet); false (logged) when the object does not fit.
    bool GetStoredObjectEnd(uint64_t& end);
    // How many bytes the stored object may take at most (the range the reader was opened on):
    // a bound for sizes the object reads that ask memory ahead of the data that fills it.
    uint64_t GetStoredRangeSize() const { return m_Size; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        (void)metaFlags;
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 8)
        {
            // Plain values need no frame of their own unless they are converted.
            TransferValue<sizeof(T)>(&data, name, SerializeTypeName<T>());
            return;
        }
        ConversionFunction conversion = nullptr;
        int result;
        if constexpr (requires { SerializeTraits<T>::kIsObjectReference; })
            result = BeginObjectReference(name);
        else
            result = BeginField(name, SerializeTypeName<T>(), &conversion, kIsSerializedArray<T>, true);
        if (result == kFieldMissing)
            return;
        if (result > 0)
            TransferChildren(data);
        else
            Convert(&data, conversion);
        EndTransfer();
    }

    // Transfer of a field that is not a plain number, answering whether the stored field was
    // there (read or converted); acceptAnyType reads it by its parts whatever type name it was
    // stored under.
    template <class T>
    bool TransferIfStored(T& data, const char* name, bool acceptAnyType)
    {
        ConversionFunction conversion = nullptr;
        const int result = BeginField(name, SerializeTypeName<T>(), &conversion, acceptAnyType, true);
        if (result == kFieldMissing)
            return false;
        if (result > 0)
            TransferChildren(data);
        else
            Convert(&data, conversion);
        EndTransfer();
        return true;
    }

    // A compound field read member by member whatever type name it was stored under.
    template <class T>
    void TransferIgnoringStoredType(T& data, const char* name)
    {
        if (BeginField(name, SerializeTypeName<T>(), nullptr, true, true) == kFieldMissing)
            return;
        TransferChildren(data);
        EndTransfer();
    }

    // The root of an object: the stored root node. Stored under another class name (a class the
    // object's class replaced), the fields are read by name all the same unless a conversion is
    // registered for the pair. While the object's fields are read, a field missing under its
    // current name is looked for under the former names registered for the class
    // (RegisterRenamedField).
    template <class T>
    void TransferRoot(T& object, const TypeRecord* type)
    {
        ConversionFunction conversion = nullptr;
        // Class names of type records are static texts.
        const int result = BeginField("Base", RootTypeName(type), &conversion, false, true);
        if (result == kFieldMissing)
            return;
        if (result > 0 || conversion == nullptr)
            object.Transfer(*this);
        else
            conversion(&object, *this);
        EndTransfer();
    }

    // Opens the stored child of that name (or of a former name of the field) under the current
    // field; the first call opens the object's root. Result: kFieldMissing (nothing opened; do
    // not call EndTransfer), kFieldMatches (read its parts), kFieldMatchesFixedSize (read it as
    // plain bytes at GetCurrentPosition()) or kFieldConverted (stored with another type name;
    // conversion receives the registered routine or null). acceptAnyType takes any stored type
    // name as equal.
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction* conversion,
                      bool acceptAnyType = false);
    void EndTransfer()
    {
        Frame* frame = m_Frames.top();
        if (frame != nullptr && frame->planStep != kRecording)
            m_Frames.pop_back();
        else
            EndRecordingTransfer();
    }
    // Opens an array field and reads its stored element count into size; false (size unchanged)
    // when the array is not stored.
    bool BeginArrayTransfer(const char* name, const char* typeName, int32_t& size);
    void EndArrayTransfer();

    // Names the type under which former names of the open field's children are looked up (the
    // fields of a script object read under its owner's root follow its class's renamed fields).
    // The text must outlive the reader. Returns the name it replaces (null with no open field).
    const char* SetCurrentTypeName(const char* typeName);

    // The version the transfer function declares for the current field, and comparisons with the
    // stored one.
    void SetVersion(int16_t version);
    bool IsCurrentVersion() const;
    bool IsOldVersion(int16_t version) const;
    bool IsVersionSmallerOrEqual(int16_t version) const;
    void Align() {}

    // Reads "m_FileID" and "m_PathID" by name; with kTransferFileReferences the pair is turned
    // into an instance ID by the persistent manager, else the file ID is the instance ID.
    void TransferObjectReference(int32_t& instanceID);
    // A byte blob ("TypelessData"): its stored size (0 when not stored), then its bytes.
    void TransferTypelessSize(int32_t& size, const char* name, uint32_t metaFlags = kMetaNone);
    void TransferTypelessBytes(int32_t count, void* bytes);
    // A reference to data kept outside the object: offset, size and path.
    void TransferStreamingInfo(StreamingInfo& info, const char* name, uint32_t metaFlags = kMetaNone);

    // The current stored field as a basic value (for fields whose traits read plain data).
    template <class T>
    void TransferBasicData(T& data)
    {
        ReadBasic(data);
    }
    bool ValidateCount(int64_t count, size_t minimumElementSize);
    bool ReadDirect(void* dst, size_t size);

    // For conversion routines: the current stored field's node, and its value read as size
    // plain bytes (byte-swapped under kTransferSwapEndian; a stored bool normalised to 0 or 1).
    // False when the stored field is not that wide.
    TypeTreeIterator GetCurrentStoredNode() const;
    bool ReadStoredValue(void* value, size_t size);
    uint64_t GetCurrentPosition() const;
    // The bytes of the object's stream from the current field's start to the object's end: an
    // upper bound of what the rest of the object can hold.
    uint64_t GetBytesLeft() const;
    CachedReader& GetCachedReader() { return *m_Cache; }

private:
    struct Frame
    {
        int node;
        const char* typeName;
        uint64_t position;
        int32_t version;
        // Where the next child search starts.
        int resumeChild;
        uint64_t resumePosition;
        // For array frames: the next element, and the last element located.
        int32_t elementIndex;
        int32_t cachedElementIndex;
        uint64_t cachedElementPosition;
        // The stored type name equals typeName (or any was accepted).
        bool typeMatches;
        // The resume child was itself found already (the next search rarely wants it again).
        bool resumeFound;
        bool isArray;
        // typeName is a static text (its address names its contents for good).
        bool staticType;
        // For array frames: the distance between elements of the element node strideElement
        // (kNone until one is located).
        int strideElement;
        uint64_t elementStride;
        // For other frames: the field a read in stored order asks for next and its position,
        // known without a search (kNone when a search is needed): the first child until one
        // is found, then the sibling after a plain field found last. The position never lies
        // past the end of the stream.
        int nextNode;
        uint64_t nextPosition;
        // The step of the node's read plan that the next request should match, or kNoPlan, or
        // kRecording while this frame records the plan. While a plan is followed the resume
        // point above is left behind; LeavePlan brings it up to date.
        int32_t planStep;
        // While recording: the last step appended, the last one that found its field, and the
        // first child not known yet to have only fixed-shape siblings before it.
        int32_t planLast;
        int32_t planLastFound;
        int planFixedUpTo;
    };

    // One request under a compound field and what it came to (see the file comment).
    struct PlanStep
    {
        // The request: names compared by address, and the kind of request with its size or
        // flags (PlanValueCode, PlanFieldCode; kPlanEnd never matches).
        const char* name;
        const char* typeName;
        uint32_t code;
        // What it came to: the stored field found (kNone: not stored) at offset bytes from the
        // compound's start; for fields, BeginTransfer's result and whether the type matched;
        // for values, whether the stored value is a bool and the conversion to use, with its
        // plain form and the stored value's width when the conversion has one.
        int node;
        uint32_t offset;
        int8_t result;
        bool typeMatches;
        bool storedBool;
        uint8_t storedSize;
        union
        {
            ConversionFunction conversion;           // kPlanConvert
            PlainConversionFunction plainConversion; // kPlanConvertPlain
        };
        // The step after this one, and the last step before it that found its field (-1: none).
        int32_t next;
        int32_t resumeFrom;
    };
    enum : int32_t
    {
        kNoPlan = -1,
        kRecording = -2,
    };
    // Kinds of plan steps (the low byte of PlanStep::code).
    enum : uint32_t
    {
        kPlanEnd = 0,
        kPlanCopy = 1,    // a value read as the stored bytes
        kPlanFound = 2,   // a value found but not readable as asked: nothing read
        kPlanConvert = 3, // a value stored with another type: through the conversion
        kPlanMissing = 4, // a value not stored
        kPlanField = 5,   // a field opened (or not stored) by BeginField
        // A value stored with another type whose conversion is a standard one, of a stored
        // leaf of the width it reads: read and converted in place, without a frame.
        kPlanConvertPlain = 6,
    };
    enum : uint8_t
    {
        kPlanNone,
        kPlanRecording,
        kPlanReady,
    };
    static constexpr uint32_t PlanValueCode(uint32_t kind, size_t size)
    {
        return kind | static_cast<uint32_t>(size) << 8;
    }
    static constexpr uint32_t PlanFieldCode(bool acceptAnyType, bool staticTypeName)
    {
        return kPlanField | (acceptAnyType ? 0x100u : 0u) | (staticTypeName ? 0x200u : 0u);
    }

    // What the reads ask of every stored node, taken from the tree once per object: the tree
    // finds siblings by scanning and names through its string offsets.
    struct StoredNode
    {
        const char* fieldName;
        // fieldName, or a name in read-only memory found equal to it.
        const char* matchedName;
        // A name in read-only memory found to differ from fieldName.
        const char* differentName;
        const char* typeName;
        uint32_t fieldNameLength;
        int nextSibling;
        int firstChild;
        int32_t byteSize;
        // The next sibling has the same name: a search from this node must look at it first.
        bool nameRepeats;
        bool isArray;
        // A fixed byte size and no alignment marks: read or skipped as plain bytes.
        bool isPlain;
        // Skipped by its byte size (and alignment after it).
        bool sizeIsFixed;
        bool alignsAfter;
        // Stored as "bool": any byte but 0 reads as true.
        bool isBool;
        // The next sibling lies byteSize bytes on, and a search from here would find it first.
        bool plainBeforeNext;
        // byteSize for a field without children, else -1.
        int32_t leafSize;
        // A static type name found equal to the stored one.
        const char* matchedType;
        // The conversion last looked up for this node, and the requested type name it was for
        // (only names from the common-string block, which never change, are kept).
        const char* convertedTo;
        ConversionFunction conversion;
        // The sibling that the field asked for after this one was found at, the last time a
        // search was needed; from the first child, under the parent's type name
        // followedParentType.
        int followedBy;
        bool followedFromFirst;
        const char* followedParentType;
        // The search's skips by arithmetic: from a resume position and a parent position of
        // followedPhase's alignments (low two bits, next two), the search passes followedAhead
        // bytes from the resume point and finds the field followedFromParent bytes after the
        // parent's start (when from the first child).
        bool followedByArithmetic;
        uint8_t followedPhase;
        uint64_t followedAhead;
        uint64_t followedFromParent;
        // The read plan of this node (compound nodes only): its state, what it was recorded
        // for (the requested type name, a static text, and the start's alignment), its first
        // step (-1: none) and how many bytes from the start its copies read.
        uint8_t planState;
        uint8_t planPhase;
        int32_t planFirst;
        uint32_t planExtent;
        const char* planTypeName;
    };
    enum SearchResult
    {
        kFoundAhead,     // by name, from the resume point on
        kFoundFromFirst, // by name, from the first child
        kFoundOtherwise, // under a former name, or not found
    };

    static const char* RootTypeName(const TypeRecord* type);
    void IndexStoredNodes();
    const char* FieldName(int node) const { return m_Nodes[static_cast<size_t>(node)].fieldName; }
    const char* TypeName(int node) const { return m_Nodes[static_cast<size_t>(node)].typeName; }
    int NextSibling(int node) const { return m_Nodes[static_cast<size_t>(node)].nextSibling; }
    bool FieldNameIs(int node, const char* name);
    // FieldNameIs by the texts, for names not known by their address yet.
    bool FieldTextIs(int node, const char* name);
    // staticTypeName: typeName is a text that never changes (a SerializeTypeName), so a match
    // may be remembered by its address.
    bool TypeNameIs(int node, const char* typeName, bool staticTypeName);
    // BeginTransfer, for type names that may be static.
    int BeginField(const char* name, const char* typeName, ConversionFunction* conversion, bool acceptAnyType,
                   bool staticTypeName);
    int BeginFieldSearching(const char* name, const char* typeName, ConversionFunction* conversion, bool acceptAnyType,
                            bool staticTypeName);
    // Pushes the frame of the stored field found at position and compares its type.
    int OpenField(int found, uint64_t position, const char* typeName, ConversionFunction* conversion,
                  bool acceptAnyType, bool staticTypeName);
    // The stored child of the current frame for the field name is found (updating the frame's
    // resume point and array cursor) by QuickField, else by LocateField; each gives its
    // position, or TypeTree::kNone when the stream has no such field or a skip failed.
    // QuickField covers the cases that need no search; kNone (nothing changed) for the others.
    int QuickField(const char* name, uint64_t& position);
    // Where a field asked for in stored order lies, without changing anything: the first child
    // of a frame not searched yet, the sibling after a plain field found last, or the next
    // element of an array located by arithmetic; kNone otherwise. TakeField makes it found.
    int PeekField(const Frame& parent, const char* name, uint64_t& position);
    void TakeField(Frame& parent, int found, uint64_t position);
    // Makes found, at position, the field the next search of parent (not an array) starts at.
    void SetResume(Frame& parent, int found, uint64_t position);
    // The sibling where the search found the same name after the current resume point before
    // (see StoredNode::followedBy); kNone (nothing changed, unless a skip failed) otherwise.
    int FollowedField(const char* name, uint64_t& position);
    int LocateField(const char* name, uint64_t& position);
    int SearchField(const char* name, uint64_t& position, SearchResult& how);
    // The skips of the search that found target before (see SearchResult), walked sibling by
    // sibling (FollowedField takes them by arithmetic where it can).
    int FollowSearch(int target, bool fromFirst, uint64_t& position);
    void RememberFollower(int start, int found, bool fromFirst);
    // Adds the sizes of the siblings [from, to) to position; false when one has no fixed size.
    bool SkipFixedSiblings(int from, int to, uint64_t& position) const;
    // False (logged) when the frames are full, which a well-formed tree never asks for.
    bool PushFrame(int node, const char* typeName, uint64_t position, bool typeMatches, bool staticType);
    // Read plans: following (the frame is pushed with the node's plan when it fits the frame),
    // recording, and leaving one.
    void StartPlan(Frame& frame, StoredNode& stored);
    // The resume point of a frame that searches: its first child.
    void StartSearch(Frame& frame, const StoredNode& stored);
    void LeavePlan(Frame& frame);
    void AppendPlanStep(Frame& frame, PlanStep step);
    // Ends the frame's recording: the plan holds the steps recorded so far. closed: the frame
    // is being closed (not stopped by a request that cannot be planned).
    void EndRecording(Frame& frame, bool closed);
    // EndTransfer of a frame that records its plan (or of none).
    void EndRecordingTransfer();
    // The offset of child from the frame's start when it cannot vary from one read of the
    // frame's node to the next; false otherwise.
    bool PlanOffset(Frame& frame, int child, uint64_t position, uint32_t& offset);
    // The request as the next step of the frame's plan: true when it matched and was done.
    template <size_t kSize>
    bool FollowValueStep(void* data, const char* name, const char* typeName, Frame& parent);
    // A value request under a recording frame: found as the search finds it, then recorded.
    template <size_t kSize>
    void TransferValueRecording(void* data, const char* name, const char* typeName, Frame& parent);
    int BeginFieldRecording(const char* name, const char* typeName, ConversionFunction* conversion, bool acceptAnyType,
                            bool staticTypeName);
    // Where a value asked for under parent lies: kNone when not stored.
    int FindValueField(Frame& parent, const char* name, uint64_t& position);
    // Reads the value found at position as TransferValueLooking does.
    template <size_t kSize>
    void FinishFoundValue(void* data, int found, uint64_t position, const char* typeName);
    ConversionFunction FindConversion(int node, const char* typeName);
    // Transfer of one arithmetic value (not bool) of kSize bytes and that static type name.
    // Inline: the next step of the compound's plan, a copy from a stream in memory (the plan's
    // extent was checked against the stream when the compound was opened).
    template <size_t kSize>
    void TransferValue(void* data, const char* name, const char* typeName)
    {
        Frame* parent = m_Frames.top();
        if (parent != nullptr && parent->planStep >= 0 && !m_Error)
        {
            const PlanStep& step = m_PlanSteps[static_cast<size_t>(parent->planStep)];
            if (step.name == name && step.typeName == typeName && step.code == PlanValueCode(kPlanCopy, kSize) &&
                m_Block != nullptr && !m_Cache->IsOutOfBounds())
            {
                parent->planStep = step.next;
                uint8_t bytes[kSize];
                memcpy(bytes, m_Block + (parent->position + step.offset), kSize);
                if constexpr (kSize > 1)
                {
                    if (m_Options & kTransferSwapEndian)
                        ReverseBytes(bytes);
                }
                // A stored bool is whatever byte the stream holds: only 0 is false.
                if (kSize == 1 && step.storedBool)
                    bytes[0] = bytes[0] != 0 ? 1 : 0;
                memcpy(data, bytes, kSize);
                return;
            }
        }
        TransferValueOutOfLine<kSize>(data, name, typeName);
    }
    template <size_t kSize>
    static void ReverseBytes(uint8_t (&bytes)[kSize])
    {
        for (size_t i = 0; i < kSize / 2; ++i)
        {
            const uint8_t t = bytes[i];
            bytes[i] = bytes[kSize - 1 - i];
            bytes[kSize - 1 - i] = t;
        }
    }
    template <size_t kSize>
    void TransferValueOutOfLine(void* data, const char* name, const char* typeName);
    // TransferValue for every case but the next stored field of the stored type asked for by a
    // name remembered by address.
    template <size_t kSize>
    void TransferValueLooking(void* data, const char* name, const char* typeName);
    // BeginField for every case but the next stored field (or element) of a remembered type,
    // asked for by a name remembered by address.
    int BeginFieldLooking(const char* name, const char* typeName, ConversionFunction* conversion, bool acceptAnyType,
                          bool staticTypeName);
    // BeginFieldLooking without read plans.
    int BeginFieldFinding(const char* name, const char* typeName, ConversionFunction* conversion, bool acceptAnyType,
                          bool staticTypeName);
    // A plain value that is the object's root itself.
    void TransferRootValue(void* data, size_t size, const char* name, const char* typeName);
    // The value of the stored field found at position.
    void FinishValue(void* data, size_t size, int found, uint64_t position, const char* typeName);
    bool ReadValue(uint64_t position, void* value, size_t size, bool storedBool);
    // A stored plain value of kSize bytes at position into value (swapped, bools normalised).
    template <size_t kSize>
    bool ReadValueAt(uint64_t position, void* value, bool storedBool);
    // The same from the stream in memory, inside the fast paths; the caller checked the bounds.
    template <size_t kSize>
    void CopyValueFromBlock(void* data, uint64_t position, bool storedBool);
    // A step's plain conversion of the stored value at position in the stream in memory.
    void ConvertFromBlock(void* data, uint64_t position, const PlanStep& step);
    // Walks the whole stored object once; false (logged) when it does not fit the stream.
    bool CheckStream();
    void Fail(const char* reason, uint64_t position);
    // The position after the stored field at node, or false.
    bool SkipNode(int node, uint64_t& position, int depth);
    // SkipNode for a sibling of the field being looked for.
    bool SkipSibling(int node, uint64_t& position);
    // A stored element count: not negative, and its elements fit in the bytes left.
    // Elements that store nothing are charged to the budget when charge is set (the first walk,
    // and arrays that size a container).
    bool CheckCount(int32_t count, int elementNode, uint64_t position, bool charge);
    bool ReadInt32At(uint64_t position, int32_t& value);
    uint32_t MinimumStoredSize(int node);
    bool IsFixedElement(int node) const;
    // The bytes of a subtree without arrays read from a position aligned to 4 (padding
    // included), or ~0 when it holds an array or a field of no known size.
    uint64_t ArithmeticSkip(int node, uint64_t position, int depth) const;
    uint64_t AlignedSkipSize(int node);
    // The distance between consecutive elements of an array whose data starts there, or ~0 when
    // the elements differ in size.
    uint64_t ElementStride(int element, uint64_t dataStart);
    bool IsFormerName(const char* className, const char* name, const char* storedName) const;
    int BeginObjectReference(const char* name);
    void Convert(void* data, ConversionFunction conversion);
    void WarnNoConversion();

    template <class T>
    void ReadBasic(T& data)
    {
        if constexpr (std::is_enum_v<T>)
        {
            std::underlying_type_t<T> raw = static_cast<std::underlying_type_t<T>>(data);
            ReadBasic(raw);
            data = static_cast<T>(raw);
        }
        else if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t stored = data ? 1 : 0;
            ReadBasicBytes(&stored, 1, "bool");
            data = stored != 0;
        }
        else
            ReadBasicBytes(&data, sizeof(T), SerializeTypeName<T>());
    }
    void ReadBasicBytes(void* data, size_t size, const char* typeName);

    template <class T>
    void TransferChildren(T& data)
    {
        if constexpr (kIsSerializedBasicType<T>)
            ReadBasic(data);
        else if constexpr (std::is_same_v<T, core::string>)
            ReadString(data);
        else if constexpr (kIsSerializedArray<T>)
            ReadArray(data);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }

    void ReadString(core::string& data);
    // The names of array parts as the common-string block holds them: stored trees usually
    // point at the same texts, so they compare by pointer.
    static const char* ArrayName();
    static const char* ElementName();
    static const char* SizeName();
    // Reads count plain elements of size bytes stored back to back at the current position.
    bool ReadPlainElements(void* data, size_t count, size_t size);

    // New elements start value-initialised (references as 0).
    template <class Container>
    static void ResizeContainer(Container& data, size_t count)
    {
        using Element = typename Container::value_type;
        if constexpr (requires { data.resize_initialized(count, Element{}, true); })
            data.resize_initialized(count, Element{}, true);
        else
            data.resize(count);
    }

    template <class Container>
    void ReadArray(Container& data)
    {
        using Element = typename Container::value_type;
        int32_t size = static_cast<int32_t>(data.size());
        if (!BeginArrayTransfer(ArrayName(), ArrayName(), size))
            return;
        ResizeContainer(data, static_cast<size_t>(size));
        if (size > 0)
        {
            const int first = BeginField(ElementName(), SerializeTypeName<Element>(), nullptr, false, true);
            if (first != kFieldMissing)
                EndTransfer();
            m_Frames.back().elementIndex = 0;
            bool done = false;
            if constexpr (kIsSerializedBasicType<Element> && !std::is_same_v<Element, bool>)
            {
                // Plain elements of the same type lie back to back: one copy.
                if (first == kFieldMatchesFixedSize)
                    done = ReadPlainElements(data.data(), static_cast<size_t>(size), sizeof(Element));
            }
            if (!done)
            {
                const char* elementName = ElementName();
                for (Element& element : data)
                    Transfer(element, elementName);
            }
        }
        EndArrayTransfer();
    }

    const TypeTree* m_Tree;
    uint32_t m_Options;
    MemLabelId m_ObjectLabel;
    uint64_t m_Start;
    uint64_t m_Size;
    uint64_t m_End;       // m_Start + m_Size
    uint64_t m_StoredEnd; // past the stored object, once the stream was checked
    const ReferenceTypeLayouts* m_ReferenceLayouts;
    bool m_Error;
    bool m_Checked;
    bool m_Validating;
    bool m_WarnedConversion;
    // Elements that store nothing which the stream may still describe.
    uint64_t m_EmptyElementBudget;
    uint64_t m_TypelessPosition;
    // The open fields, one per stored level at most: each frame is a child of the one below.
    class FrameStack
    {
    public:
        static constexpr int kCapacity = TypeTree::kMaxLevels;
        bool empty() const { return m_Top == nullptr; }
        bool full() const { return m_Top == m_Frames + kCapacity - 1; }
        // The innermost frame, or null.
        Frame* top() { return m_Top; }
        Frame& back() { return *m_Top; }
        const Frame& back() const { return *m_Top; }
        // Room for one more frame (not full).
        Frame& push() { return *(m_Top = m_Top == nullptr ? m_Frames : m_Top + 1); }
        void pop_back() { m_Top = m_Top == m_Frames ? nullptr : m_Top - 1; }
        void clear() { m_Top = nullptr; }

    private:
        Frame* m_Top = nullptr;
        Frame m_Frames[kCapacity];
    };
    FrameStack m_Frames;
    dynamic_array<StoredNode> m_Nodes;      // per stored node, once the tree is known well formed
    dynamic_array<uint32_t> m_MinimumSizes; // per stored node; UINT32_MAX until computed
    dynamic_array<uint64_t> m_AlignedSizes; // per stored node, for AlignedSkipSize
    dynamic_array<PlanStep> m_PlanSteps;    // the steps of every node's read plan, linked
    // Over memory: one block holding the stream.
    const uint8_t* m_Block;
    MemoryCacherReadBlocks m_Memory;
    CachedReader m_OwnCache;
    CachedReader* m_Cache;
};
