# Build helpers shared by every area of the tree.

# Compile options every target of ours gets.
function(tevra_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -mcx16)
  if(TEVRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Sanitizers apply to the whole build, dependencies' headers included.
if(TEVRA_SANITIZE)
  string(REPLACE "," ";" _tevra_sanitizers "${TEVRA_SANITIZE}")
  set(_tevra_san_flags "-fsanitize=${TEVRA_SANITIZE}" -fno-omit-frame-pointer)
  if("undefined" IN_LIST _tevra_sanitizers)
    # Out-of-range float-to-integer conversions are not in "undefined"; readers of stored
    # numbers must never make one.
    list(APPEND _tevra_san_flags -fsanitize=float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow)
    add_link_options(-fsanitize=float-cast-overflow)
  endif()
  if("address" IN_LIST _tevra_sanitizers)
    # The garbage collector scans real stacks; fake stacks hide live objects from it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      list(APPEND _tevra_san_flags -fsanitize-address-use-after-return=never)
    else()
      list(APPEND _tevra_san_flags --param=asan-use-after-return=0)
    endif()
  endif()
  if("thread" IN_LIST _tevra_sanitizers AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC warns at every standalone fence that ThreadSanitizer does not model fences; the
    # lock-free code uses a few on purpose, and the warning would stop a -Werror build.
    list(APPEND _tevra_san_flags -Wno-tsan)
  endif()
  add_compile_options(${_tevra_san_flags})
  add_link_options("-fsanitize=${TEVRA_SANITIZE}")
endif()
add_compile_options(-mcx16)

# Fuzz builds: every object carries libFuzzer's coverage instrumentation; the fuzz targets
# link the fuzzer's own main (Fuzz/CMakeLists.txt).
if(TEVRA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The layer table (cmake/Layers.txt): layers in order, the layer of each area folder, and the
# hook headers whose sources a lower layer builds.
function(tevra_read_layers)
  set(_file ${PROJECT_SOURCE_DIR}/cmake/Layers.txt)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_file})
  file(STRINGS ${_file} _lines)
  set(_layers "")
  set(_areas "")
  set(_hooks "")
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "#.*" "" _line "${_line}")
    string(STRIP "${_line}" _line)
    if(_line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" _words "${_line}")
    list(GET _words 0 _kind)
    if(_kind STREQUAL "layer")
      list(GET _words 1 _name)
      list(GET _words 2 _library)
      list(APPEND _layers ${_name})
      set(TEVRA_LAYER_LIBRARY_${_name} ${_library} PARENT_SCOPE)
    elseif(_kind STREQUAL "area")
      list(GET _words 1 _layer)
      list(GET _words 2 _folder)
      list(APPEND _areas "${_folder}=${_layer}")
    elseif(_kind STREQUAL "hook")
      list(GET _words 1 _layer)
      list(GET _words 2 _header)
      list(APPEND _hooks "${_header}=${_layer}")
    endif()
  endforeach()
  set(TEVRA_LAYERS ${_layers} PARENT_SCOPE)
  set(TEVRA_LAYER_AREAS ${_areas} PARENT_SCOPE)
  set(TEVRA_LAYER_HOOKS ${_hooks} PARENT_SCOPE)
endfunction()

# tevra_layer_of(<folder> <out>): the layer of an area folder; a configure error when the table
# has none, so that a new folder is never built into the wrong place or skipped.
function(tevra_layer_of folder out)
  foreach(_entry IN LISTS TEVRA_LAYER_AREAS)
    string(REPLACE "=" ";" _pair "${_entry}")
    list(GET _pair 0 _pattern)
    list(GET _pair 1 _layer)
    string(REPLACE "*" "[^/]+" _regex "${_pattern}")
    if(folder MATCHES "^${_regex}$")
      set(${out} ${_layer} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${folder} has no layer in cmake/Layers.txt")
endfunction()

# tevra_area([TESTS <test executable>] [LIBRARY <library>])
# Adds the folder's *.cpp files to its layer's library (or to LIBRARY) and its Tests/*.cpp files
# to its subsystem's test executable. Sources of hook headers go to the hook's own layer.
function(tevra_area)
  cmake_parse_arguments(_arg "" "TESTS;LIBRARY" "" ${ARGN})
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  tevra_layer_of(${_folder} _layer)
  set(_library ${_arg_LIBRARY})
  if(NOT _library)
    set(_library ${TEVRA_LAYER_LIBRARY_${_layer}})
  endif()
  if(NOT _library OR _library STREQUAL "-")
    message(FATAL_ERROR "${_folder}: layer ${_layer} builds no library; name one with LIBRARY")
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(_entry IN LISTS TEVRA_LAYER_HOOKS)
    string(REPLACE "=" ";" _pair "${_entry}")
    list(GET _pair 0 _header)
    list(GET _pair 1 _hook_layer)
    string(REGEX REPLACE "\\.h$" ".cpp" _hook_source "${PROJECT_SOURCE_DIR}/${_header}")
    if(_hook_source IN_LIST _sources)
      list(REMOVE_ITEM _sources ${_hook_source})
      target_sources(${TEVRA_LAYER_LIBRARY_${_hook_layer}} PRIVATE ${_hook_source})
    endif()
  endforeach()
  if(_sources)
    target_sources(${_library} PRIVATE ${_sources})
  endif()
  if(_arg_TESTS AND TEVRA_TESTS)
    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp)
    if(_tests)
      target_sources(${_arg_TESTS} PRIVATE ${_tests})
    endif()
  endif()
endfunction()

# tevra_test_executable(<name> <label> [OWN_MAIN]): one GoogleTest executable per subsystem.
# OWN_MAIN: one of the executable's test sources defines main. The shared test library is still
# linked for its helpers; its own main lives alone in TestMain.cpp, an archive member that the
# linker then never pulls in, because main is already defined.
function(tevra_test_executable name label)
  cmake_parse_arguments(_arg "OWN_MAIN" "" "" ${ARGN})
  add_executable(${name})
  target_link_libraries(${name} PRIVATE TevraTestMain TevraEngine GTest::gtest GTest::gmock)
  tevra_target_defaults(${name})
  set(_env "ASAN_OPTIONS=detect_stack_use_after_return=0:detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} ENVIRONMENT "${_env}" TIMEOUT 300)
endfunction()
