#pragma once
// The JSON document model of the reader and writer: rapidjson's values and documents, UTF-8
// throughout. Values take their memory from a pool of chunks (taken from the JSON allocator) that
// goes away with its document or writer at once: a document of thousands of values would
// otherwise allocate each member list and string on its own and free them one by one in a walk
// of the whole tree. Memory a value lets go of (a replaced string, a member list that grew) stays
// in the pool until then.
#include "Platform/Foundation/RapidJson.h"
#include "Modules/JSONSerialize/Public/JSONAllocator.h"

using JSONValueAllocator = rapidjson::MemoryPoolAllocator<JSONAllocator>;
using JSONValue = rapidjson::GenericValue<rapidjson::UTF8<>, JSONValueAllocator>;
using JSONDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, JSONValueAllocator, JSONAllocator>;
