# Instrumented builds, for every target of the project.
#
# ALBUMHOUND_SANITIZE: a list of sanitizers for -fsanitize= ("address,undefined",
# "thread"). Every report ends the program, so a test that triggers one fails.
# ALBUMHOUND_FUZZ: builds the libFuzzer targets of tests/fuzz (clang only) and
# instruments the code they reach for coverage.

set(ALBUMHOUND_SANITIZE "" CACHE STRING
    "Sanitizers to build with, as for -fsanitize= (empty: none)")
option(ALBUMHOUND_FUZZ "Build the fuzz targets (needs clang)" OFF)

if(ALBUMHOUND_SANITIZE)
  add_compile_options(-fsanitize=${ALBUMHOUND_SANITIZE}
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ALBUMHOUND_SANITIZE}
    -fno-sanitize-recover=all)
endif()

if(ALBUMHOUND_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ALBUMHOUND_FUZZ needs clang as the C++ compiler")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
