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
    list(APPEND _tevra_san_flags -fno-sanitize-recover=undefined)
  endif()
  if("address" IN_LIST _tevra_sanitizers)
    # The garbage collector scans real stacks; fake stacks hide live objects from it.
    list(APPEND _tevra_san_flags --param=asan-use-after-return=0)
  endif()
  add_compile_options(${_tevra_san_flags})
  add_link_options("-fsanitize=${TEVRA_SANITIZE}")
endif()
add_compile_options(-mcx16)

# tevra_area(<library> [<test executable>])
# Adds the folder's *.cpp files to <library> and its Tests/*.cpp files to <test executable>.
function(tevra_area library)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(_sources)
    target_sources(${library} PRIVATE ${_sources})
  endif()
  if(ARGC GREATER 1 AND TEVRA_TESTS)
    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp)
    if(_tests)
      target_sources(${ARGV1} PRIVATE ${_tests})
    endif()
  endif()
endfunction()

# tevra_test_executable(<name> <label>): one GoogleTest executable per subsystem.
function(tevra_test_executable name label)
  add_executable(${name})
  target_link_libraries(${name} PRIVATE TevraTestMain TevraEngine GTest::gtest GTest::gmock)
  tevra_target_defaults(${name})
  set(_env "ASAN_OPTIONS=detect_stack_use_after_return=0:detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} ENVIRONMENT "${_env}" TIMEOUT 300)
endfunction()
