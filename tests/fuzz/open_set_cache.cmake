# The open-set library cache's reader. It lives in the identification library, which the fuzz
# tree does not build otherwise: it and the ODBC layer it stands on are built here with the
# tree's instrumentation.
if(NOT TARGET celvane_identification)
  add_subdirectory(${PROJECT_SOURCE_DIR}/platform/odbc ${CMAKE_BINARY_DIR}/platform/odbc)
  add_subdirectory(${PROJECT_SOURCE_DIR}/identification ${CMAKE_BINARY_DIR}/identification)
endif()
add_executable(fuzz_open_set_cache open_set_cache_fuzz.cpp)
target_link_options(fuzz_open_set_cache PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_open_set_cache PRIVATE celvane_identification)
