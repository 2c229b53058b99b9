# Instrumented builds, for every target of the project.
#
# ALBUMHOUND_SANITIZE: a list of sanitizers for -fsanitize= ("address,undefined",
# "thread"). Every report ends the program, so a test that triggers one fails.
# ALBUMHOUND_FUZZ: builds the libFuzzer targets of tests/fuzz (clang only) and
# instruments every target for coverage; the other programs then link
# libFuzzer's runtime without its main, which holds the coverage hooks.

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
  # The fuzz targets mark themselves with ALBUMHOUND_FUZZ_TARGET and link
  # libFuzzer whole (-fsanitize=fuzzer).
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER}
      -print-file-name=libclang_rt.fuzzer_no_main-${CMAKE_SYSTEM_PROCESSOR}.a
    OUTPUT_VARIABLE ALBUMHOUND_FUZZER_NO_MAIN OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${ALBUMHOUND_FUZZER_NO_MAIN}")
    message(FATAL_ERROR "ALBUMHOUND_FUZZ: libFuzzer's runtime is missing "
      "(Debian: libclang-rt-14-dev)")
  endif()
  set(not_fuzz_target
    "$<NOT:$<BOOL:$<TARGET_PROPERTY:ALBUMHOUND_FUZZ_TARGET>>>")
  # As a library, so that it comes after the objects that need it.
  link_libraries(
    "$<$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,${not_fuzz_target}>:${ALBUMHOUND_FUZZER_NO_MAIN}>")
endif()
