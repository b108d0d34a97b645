#pragma once
// The five transfer visitors that every object class's transfer function serves.
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
// Stored forms of the core containers and strings.
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
