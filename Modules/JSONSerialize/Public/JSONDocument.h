#pragma once
// The JSON document model of the reader and writer: rapidjson's values and documents over the
// JSON allocator, UTF-8 throughout.
#include "Platform/Foundation/RapidJson.h"
#include "Modules/JSONSerialize/Public/JSONAllocator.h"

using JSONValue = rapidjson::GenericValue<rapidjson::UTF8<>, JSONAllocator>;
using JSONDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, JSONAllocator, JSONAllocator>;
