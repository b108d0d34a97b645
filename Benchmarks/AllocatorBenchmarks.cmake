# The engine's allocators against glibc malloc and mimalloc. mimalloc is loaded at run time
# into its own namespace (its shared library would otherwise replace malloc for the whole
# program, glibc's peer included); Debian ships no static mimalloc.
tevra_benchmark(AllocatorBenchmarks)
find_package(mimalloc QUIET)
if(TARGET mimalloc)
  foreach(_config RELWITHDEBINFO RELEASE NOCONFIG DEBUG)
    get_target_property(_mimalloc_location mimalloc IMPORTED_LOCATION_${_config})
    if(_mimalloc_location)
      break()
    endif()
  endforeach()
  if(_mimalloc_location)
    target_compile_definitions(AllocatorBenchmarks PRIVATE TEVRA_MIMALLOC_LIBRARY="${_mimalloc_location}")
  endif()
endif()
