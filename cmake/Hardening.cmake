# The hardening a distribution builds its packages with: checked buffer
# functions, stack protection, control-flow protection, position-independent
# executables and a read-only relocation table bound at start-up. Only in
# optimised builds (_FORTIFY_SOURCE needs optimisation) and not under the
# sanitizers, which bring checks of their own and clash with fortified calls.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

option(ALBUMHOUND_HARDENING "Build with the hardening flags (optimised builds)"
  ON)

if(ALBUMHOUND_HARDENING AND NOT ALBUMHOUND_SANITIZE AND NOT ALBUMHOUND_FUZZ)
  set(optimised $<NOT:$<CONFIG:Debug>>)
  # A compiler that defines _FORTIFY_SOURCE itself would warn of the
  # redefinition.
  add_compile_options($<${optimised}:-U_FORTIFY_SOURCE>
    $<${optimised}:-D_FORTIFY_SOURCE=2>)
  foreach(flag -fstack-protector-strong -fstack-clash-protection
      -fcf-protection)
    string(MAKE_C_IDENTIFIER "ALBUMHOUND_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      add_compile_options(${flag})
    endif()
  endforeach()
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  check_linker_flag(CXX "LINKER:-z,relro,-z,now" ALBUMHOUND_HAS_BINDNOW)
  if(ALBUMHOUND_HAS_BINDNOW)
    add_link_options("LINKER:-z,relro,-z,now")
  endif()
endif()
