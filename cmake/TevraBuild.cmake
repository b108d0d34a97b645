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
  if("function" IN_LIST _tevra_sanitizers)
    # Calls through a function pointer of another type than the function's own (an internal
    # call declared with other parameter or result types than its body, an invoker cast to the
    # wrong thunk type). Only clang checks them; it is part of clang's "undefined" set, and on
    # its own makes a quick build that checks the binding convention without the other checks.
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      message(FATAL_ERROR "TEVRA_SANITIZE=function needs clang (CC=clang-14 CXX=clang++-14)")
    endif()
    list(APPEND _tevra_san_flags -fno-sanitize-recover=function)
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
    # GCC's warning at a standalone fence (which ThreadSanitizer does not model) stays on: the
    # engine's fences are Runtime/Threads/AtomicOps.h's, operations the sanitizer does model here.
    # With ThreadSanitizer's instrumentation GCC 12 reports out-of-bounds copies inside the
    # standard string's own code that the other builds do not see; they stay warnings here and
    # errors in the address-sanitizer build, which checks the same code.
    list(APPEND _tevra_san_flags -Wno-error=array-bounds)
  endif()
  if("undefined" IN_LIST _tevra_sanitizers)
    # Misaligned loads and stores go unchecked: the check sits on every pointer use and adds two
    # fifths to the compile time of the engine's optimised sources, while the processors the engine
    # runs on load and store at any alignment. The other checks of "undefined" stay.
    list(APPEND _tevra_san_flags -fno-sanitize=alignment)
  endif()
  add_compile_options(${_tevra_san_flags})
  add_link_options("-fsanitize=${TEVRA_SANITIZE}")
endif()
add_compile_options(-mcx16)

# GCC 12's optimiser reports out-of-bounds, oversized and overlapping copies inside the standard
# library's own string and vector code in optimised builds where there are none; the debug builds
# (warnings as errors) and clang keep these warnings.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  foreach(_warning array-bounds stringop-overflow stringop-overread restrict)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Wno-${_warning}>)
  endforeach()
endif()

# GCC's tracking of variable locations is a large share of a debug build's compile time. Without
# it the debug information keeps its line tables (stack traces are unchanged) and loses only some
# local variables' locations in optimised code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-var-tracking-assignments)
endif()

# Linking: lld when it is installed (tools/setup.sh installs it). The test executables carry
# the whole engine with sanitizers and debug information, and the default linker spends most of
# a rebuild's time on them.
set(TEVRA_LINKER "lld" CACHE STRING "Linker the compiler drives (-fuse-ld=); empty for its default")
if(TEVRA_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${TEVRA_LINKER}" TEVRA_LINKER_WORKS_${TEVRA_LINKER})
  if(TEVRA_LINKER_WORKS_${TEVRA_LINKER})
    add_link_options("-fuse-ld=${TEVRA_LINKER}")
  else()
    message(STATUS "Linker ${TEVRA_LINKER} not usable; linking with the compiler's default")
  endif()
endif()

# Fuzz builds: every object carries libFuzzer's coverage instrumentation; the fuzz targets
# link the fuzzer's own main (Fuzz/CMakeLists.txt). Every object is position independent (one
# flag for libraries and executables alike, so the precompiled headers serve both): the targets
# share one library of the engine instead of a static copy each.
if(TEVRA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link -fPIC)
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

# tevra_area([TESTS <test executable>] [LIBRARY <library>] [ROUTE_TESTS <glob> <executable> ...])
# Adds the folder's *.cpp files to its layer's library (or to LIBRARY) and its Tests/*.cpp files
# to its subsystem's test executable. Sources of hook headers go to the hook's own layer.
# tevra_link_as_needed(<target> <PUBLIC|PRIVATE> <library file>...): the libraries join the link of
# a program only when its code uses them (--as-needed around each of them).
set(CMAKE_LINK_LIBRARY_USING_TEVRA_AS_NEEDED "LINKER:--push-state,--as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_TEVRA_AS_NEEDED_SUPPORTED TRUE)
function(tevra_link_as_needed target scope)
  foreach(_library IN LISTS ARGN)
    target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:TEVRA_AS_NEEDED,${_library}>")
  endforeach()
endfunction()

function(tevra_area)
  cmake_parse_arguments(_arg "" "TESTS;LIBRARY" "ROUTE_TESTS" ${ARGN})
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
    # ROUTE_TESTS <glob> <executable> ...: the area's test files that match a glob join another
    # subsystem's executable (an area that holds two subsystems' code).
    set(_routes ${_arg_ROUTE_TESTS})
    while(_routes)
      list(POP_FRONT _routes _pattern _executable)
      file(GLOB _routed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/${_pattern})
      if(_routed)
        list(REMOVE_ITEM _tests ${_routed})
        target_sources(${_executable} PRIVATE ${_routed})
      endif()
    endwhile()
    if(_tests)
      target_sources(${_arg_TESTS} PRIVATE ${_tests})
    endif()
  endif()
endfunction()

# The TevraPlayer tests of the calling folder require the fixture that writes their bundles.
function(tevra_player_tests_use_bundles)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  list(FILTER _tests INCLUDE REGEX "^TevraPlayer\\.")
  list(REMOVE_ITEM _tests TevraPlayer.WritesTheBundlesItsTestsRunOn)
  if(_tests)
    set_tests_properties(${_tests} PROPERTIES FIXTURES_REQUIRED TevraPlayerBundles)
  endif()
endfunction()

# tevra_test_executable(<name> <label> [OWN_MAIN]): one GoogleTest executable per
# subsystem.
# The environment of every test: the sanitizers' options, and a home folder of the build's own,
# so that what tests store as the player's preferences never reaches the real user's.
set(TEVRA_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
# The bundles the player's end-to-end tests run on, written once a run by the fixture test
# TevraPlayer.WritesTheBundlesItsTestsRunOn (Classes/Tests/WriteTestBundles.sh): every TevraPlayer
# test requires it (tevra_player_tests_use_bundles).
set(TEVRA_PLAYER_TEST_BUNDLES ${CMAKE_BINARY_DIR}/test-bundles)
file(MAKE_DIRECTORY ${TEVRA_TEST_HOME})
# LP_NUM_THREADS=0: Mesa's software rasteriser draws in the calling thread (see
# Runtime/Testing/TestRuntime.cpp, which sets it for the test executables).
set(TEVRA_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_stack_use_after_return=0:detect_leaks=1:intercept_tls_get_addr=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;LP_NUM_THREADS=0;HOME=${TEVRA_TEST_HOME}")

# OWN_MAIN: one of the executable's test sources defines main. The shared test library is still
# linked for its helpers; its own main lives alone in TestMain.cpp, an archive member that the
# linker then never pulls in, because main is already defined.
# Each executable is one ctest test (<name>), which runs all its tests in one process: a test that
# leaves global state behind (registrations, listeners, an initialised engine) fails there. One
# process per executable rather than per suite: a sanitizer build's process spends about a quarter
# of a second starting and, at its exit, having LeakSanitizer scan its globals, which over the
# tree's fifteen hundred suites was a third of the whole run's time. One suite or test alone runs
# from the executable (--gtest_filter).
function(tevra_test_executable name label)
  cmake_parse_arguments(_arg "OWN_MAIN" "" "" ${ARGN})
  add_executable(${name})
  target_link_libraries(${name} PRIVATE TevraTestMain TevraEngine GTest::gtest GTest::gmock)
  tevra_target_defaults(${name})
  # Test sources are compiled without optimisation in the debug build: the sanitizers work the same,
  # the code under test keeps the build's level, and the optimiser's time over the test
  # framework's large expanded test bodies is about half of the whole build's.
  target_compile_options(${name} PRIVATE $<$<AND:$<CONFIG:Debug>,$<COMPILE_LANGUAGE:CXX>>:-O0>)
  # The test sources' own pointer uses go unchecked for null: unoptimised, every member access of
  # the expanded test bodies would carry a check, a third of their compile time, while a null
  # dereference there faults at once and AddressSanitizer reports it with its stack.
  if("undefined" IN_LIST _tevra_sanitizers)
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-sanitize=null>)
  endif()
  # Linked at a fixed address the executable has no relocations to apply at start-up, which is a
  # third of a sanitizer build's start-up time for executables this size.
  target_link_options(${name} PRIVATE -no-pie)
  set_property(GLOBAL APPEND PROPERTY TEVRA_TEST_EXECUTABLES ${name})
  # Each executable's tests keep their preferences in a home of the executable's own: a test that
  # stores a value (a quality level, a zoom) never shows it to another executable's tests running
  # at the same time.
  file(MAKE_DIRECTORY ${TEVRA_TEST_HOME}/${name})
  string(REPLACE "HOME=${TEVRA_TEST_HOME}" "HOME=${TEVRA_TEST_HOME}/${name}" _env "${TEVRA_TEST_ENVIRONMENT}")
  add_test(NAME ${name} COMMAND ${name})
  # COST: a run of the whole executable is among the longest tests, so it starts early (ctest
  # starts costly tests first when it has no timings of an earlier run, as on a fresh checkout).
  set_tests_properties(${name} PROPERTIES LABELS ${label} ENVIRONMENT "${_env}" TIMEOUT 1200 COST 30)
endfunction()

# Precompiled headers. Two headers are compiled once per build: the standard headers most sources
# include (cmake/Precompiled/StandardHeaders.h) and those with GoogleTest (TestHeaders.h). Each
# is made by a target of its own with the default options; every target of ours that keeps to
# those defaults reuses one (the test header when it links GoogleTest). A target with options or
# definitions of its own and many sources compiles its own copy instead, because a header
# precompiled under other options is refused by the compiler or, for the optimisation level,
# crashes it. Only standard and test-framework headers belong in them: a project header there
# would hide a missing include from the files that use it.
if(TEVRA_PCH)
  # The compiler cache keeps working with them: GCC's preprocessed output names the header it
  # read precompiled, and clang leaves its timestamp out of the file (the cache hashes contents).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
  endif()
endif()
set(TEVRA_PCH_OWN_MINIMUM_SOURCES 8)

# The targets of a folder and of the folders below it.
function(_tevra_targets_below directory out)
  get_property(_targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(_subdirectory IN LISTS _subdirectories)
    _tevra_targets_below(${_subdirectory} _below)
    list(APPEND _targets ${_below})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# tevra_precompile_headers(): called once, after every target is declared.
function(tevra_precompile_headers)
  if(NOT TEVRA_PCH)
    return()
  endif()
  _tevra_targets_below(${PROJECT_SOURCE_DIR} _targets)
  set(_folder ${PROJECT_SOURCE_DIR}/cmake/Precompiled)
  set(_standard "$<$<COMPILE_LANGUAGE:CXX>:${_folder}/StandardHeaders.h>")
  set(_tests "$<$<COMPILE_LANGUAGE:CXX>:${_folder}/TestHeaders.h>")
  add_library(TevraPrecompiledStandard OBJECT ${PROJECT_SOURCE_DIR}/cmake/Empty.cpp)
  tevra_target_defaults(TevraPrecompiledStandard)
  target_precompile_headers(TevraPrecompiledStandard PRIVATE ${_standard})
  get_target_property(_default_options TevraPrecompiledStandard COMPILE_OPTIONS)
  set(_test_owner "")
  if(TEVRA_TESTS)
    set(_test_owner TevraPrecompiledTests)
    add_library(${_test_owner} OBJECT ${PROJECT_SOURCE_DIR}/cmake/Empty.cpp)
    target_link_libraries(${_test_owner} PRIVATE GTest::gtest)
    tevra_target_defaults(${_test_owner})
    target_precompile_headers(${_test_owner} PRIVATE ${_tests})
  endif()
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(_sources ${_target} SOURCES)
    list(FILTER _sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH _sources _count)
    if(_count EQUAL 0)
      continue()
    endif()
    get_target_property(_links ${_target} LINK_LIBRARIES)
    set(_owner TevraPrecompiledStandard)
    set(_header ${_standard})
    if(_test_owner AND "GTest::gtest" IN_LIST _links)
      set(_owner ${_test_owner})
      set(_header ${_tests})
    endif()
    get_target_property(_options ${_target} COMPILE_OPTIONS)
    get_target_property(_definitions ${_target} COMPILE_DEFINITIONS)
    if(_options STREQUAL _default_options AND NOT _definitions)
      target_precompile_headers(${_target} REUSE_FROM ${_owner})
    elseif(_count GREATER_EQUAL TEVRA_PCH_OWN_MINIMUM_SOURCES)
      target_precompile_headers(${_target} PRIVATE ${_header})
    endif()
  endforeach()
endfunction()

# Sources compile in batches: test executables TEVRA_TEST_BATCH_SIZE at a time, the engine's
# libraries TEVRA_ENGINE_BATCH_SIZE at a time (0: one by one). A batch parses the engine's headers
# once instead of once a source, and the headers are most of the build's time. A batch is one
# translation unit, so a source that defines a file-local name (a fixture, a helper, a constant)
# that another source of its target defines too is compiled alone: cmake/TestSourcesBuiltAlone.txt
# and cmake/EngineSourcesBuiltAlone.txt list them. GCC's warning about a type of a file-local
# namespace used in a "header" is off there, since batched sources are included ones.
function(_tevra_batch_target target size alone)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_kept)
  # Sources batch in groups: those without options of their own in one, and those whose only
  # property is a list of compile options in one group per list, whose batches carry the list.
  # A property is set alike in every configuration (a generator expression where its value
  # depends on one), so the batches, and any clash of names within them, are the same in every
  # build.
  set(_groups "plain")
  set(_group_plain)
  foreach(_source IN LISTS _sources)
    # Only plain C++ sources of the tree go into batches: generator expressions, headers, other
    # languages, generated files and sources with definitions, flags or include folders of their
    # own stay.
    if(_source MATCHES "\\$<" OR NOT _source MATCHES "\\.cpp$")
      list(APPEND _kept ${_source})
      continue()
    endif()
    set(_path ${_source})
    if(NOT IS_ABSOLUTE ${_path})
      set(_path ${_dir}/${_path})
    endif()
    file(RELATIVE_PATH _relative ${PROJECT_SOURCE_DIR} ${_path})
    set(_own FALSE)
    foreach(_property GENERATED COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_PRECOMPILE_HEADERS)
      get_source_file_property(_value ${_path} TARGET_DIRECTORY ${target} ${_property})
      if(_value)
        set(_own TRUE)
      endif()
    endforeach()
    get_source_file_property(_options ${_path} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    if(_own OR _relative IN_LIST alone OR _relative MATCHES "^\\.\\.")
      list(APPEND _kept ${_source})
    elseif(_options)
      string(MD5 _group "${_options}")
      if(NOT _group IN_LIST _groups)
        list(APPEND _groups ${_group})
        set(_group_${_group})
        set(_options_${_group} "${_options}")
      endif()
      list(APPEND _group_${_group} ${_path})
    else()
      list(APPEND _group_plain ${_path})
    endif()
  endforeach()
  # Each batch is a source of the build folder that includes its members in their order; it is
  # rewritten only when its members change.
  set(_batch_files)
  set(_index 0)
  foreach(_group IN LISTS _groups)
    set(_content "")
    set(_members 0)
    list(LENGTH _group_${_group} _left)
    foreach(_path IN LISTS _group_${_group})
      string(APPEND _content "#include \"${_path}\"\n")
      math(EXPR _members "${_members} + 1")
      math(EXPR _left "${_left} - 1")
      if(_members EQUAL size OR _left EQUAL 0)
        set(_batch ${CMAKE_BINARY_DIR}/Batches/${target}/batch_${_index}.cpp)
        file(CONFIGURE OUTPUT ${_batch} CONTENT "${_content}" @ONLY)
        list(APPEND _batch_files ${_batch})
        if(NOT _group STREQUAL "plain")
          set_source_files_properties(${_batch} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${_options_${_group}}")
        endif()
        set(_content "")
        set(_members 0)
        math(EXPR _index "${_index} + 1")
      endif()
    endforeach()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${_kept} ${_batch_files})
endfunction()

# tevra_batch_sources(): called once, after every source is added.
function(tevra_batch_sources)
  if(TEVRA_TESTS AND TEVRA_TEST_BATCH_SIZE)
    file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/TestSourcesBuiltAlone.txt _alone REGEX "^[^#]")
    get_property(_executables GLOBAL PROPERTY TEVRA_TEST_EXECUTABLES)
    foreach(_target IN LISTS _executables)
      _tevra_batch_target(${_target} ${TEVRA_TEST_BATCH_SIZE} "${_alone}")
    endforeach()
  endif()
  if(TEVRA_ENGINE_BATCH_SIZE)
    file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/EngineSourcesBuiltAlone.txt _alone REGEX "^[^#]")
    foreach(_target IN LISTS TEVRA_ENGINE_LIBRARIES ITEMS TevraScriptApi TevraGame DataBuilderLib TevraShell TevraPlayerTestScripts)
      if(TARGET ${_target})
        _tevra_batch_target(${_target} ${TEVRA_ENGINE_BATCH_SIZE} "${_alone}")
      endif()
    endforeach()
  endif()
endfunction()
