// The standard headers that most of the tree's sources include, compiled once per build and
// reused by every target (cmake/TevraBuild.cmake, tevra_precompile_headers). Only standard
// headers belong here: a project header would hide a missing include from its users.
#pragma once
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>
