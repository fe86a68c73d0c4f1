# Shared build rules for the project's own targets.

# Warnings are errors only where we choose the compiler (`make test`, `make sanitize` and .ci/run
# turn SUBROOK_WERROR on). A packager's or user's build with another compiler version still shows
# every warning but is not stopped by one that compiler invents.
set(SUBROOK_WARNINGS -Wall -Wextra -Wpedantic)
if(SUBROOK_WERROR)
  list(APPEND SUBROOK_WARNINGS -Werror)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # g++ 12 at -O3 reports overlapping copies inside libstdc++'s own std::string code when a short
  # literal is assigned or appended (Release builds of srt_parser_test.cpp and cli_test.cpp):
  # GCC bugs 105329 and 105651, https://gcc.gnu.org/bugzilla/show_bug.cgi?id=105329 and
  # https://gcc.gnu.org/bugzilla/show_bug.cgi?id=105651, fixed in GCC 13.
  list(APPEND SUBROOK_WARNINGS -Wno-restrict)
endif()

if(SUBROOK_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # With -fsanitize=address, g++ 12 reports uninitialised reads inside libstdc++'s std::regex and
  # std::function that exist only in the instrumented code: GCC bug 105616,
  # https://gcc.gnu.org/bugzilla/show_bug.cgi?id=105616. The normal builds keep the warning.
  list(APPEND SUBROOK_WARNINGS -Wno-maybe-uninitialized)
endif()

# The version of the project() line, for every library and program: one generated header,
# "version.h" (SUBROOK_VERSION as a string literal and subrook::kVersion).
configure_file("${CMAKE_CURRENT_LIST_DIR}/version.h.in"
               "${PROJECT_BINARY_DIR}/generated/version.h" @ONLY)

# subrook_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Creates the static library subrook_NAME with the alias subrook::NAME; the include root is src/.
function(subrook_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(subrook_${name} STATIC ${ARG_SOURCES})
  add_library(subrook::${name} ALIAS subrook_${name})
  target_include_directories(subrook_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src"
                                                    "${PROJECT_BINARY_DIR}/generated")
  target_compile_options(subrook_${name} PRIVATE ${SUBROOK_WARNINGS})
  target_link_libraries(subrook_${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# subrook_test(NAME SOURCES ... LIBS ...)
# A GoogleTest executable whose cases are registered with CTest one by one. Tests find their data
# through SUBROOK_TEST_DATA and the real-world samples (when present) through SUBROOK_SHARED_FIXTURES.
function(subrook_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${SUBROOK_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    SUBROOK_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    SUBROOK_SHARED_FIXTURES="${PROJECT_SOURCE_DIR}/../shared/fixtures")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
