#pragma once
// Batches of instance-ID look-ups and registrations (a file's load; the caller holds the
// object-table lock). Objects destroyed earlier leave deleted slots in the instance-ID table, and
// an ID that is not there is probed past them; the objects of one file have neighbouring IDs,
// so their deleted slots form one run that every look-up and registration of the file's next
// load would walk. Before a batch large enough to pay for it the table drops them.
#include <cstddef>

struct TypeRecord;

// Before looking up `count` IDs of which many may be missing.
void PrepareObjectTablesForLookups(size_t count);
// Before registering `count` objects: also makes room for them at once.
void PrepareObjectTablesForRegistrations(size_t count);
// Before registering `count` objects of exactly this class: the same for the class's own set of
// objects, which a large file would otherwise grow step by step and a larger earlier one leaves
// wide and full of deleted slots.
void PrepareClassObjectSetForRegistrations(const TypeRecord* type, size_t count);
