# Warnings for every target of ours; errors too when ALBUMHOUND_WERROR is on.
function(albumhound_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra
    $<$<BOOL:${ALBUMHOUND_WERROR}>:-Werror>)
endfunction()

# Our own code spells out every conversion between 8-bit and wide text; code
# that only uses the libraries (tests among it) may use Qt's shorthand.
function(albumhound_strict_text target)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII)
endfunction()

# Headers are included as "folder/name.h". Each folder gets an include root
# of its own that holds only that folder, so a target sees the headers of
# the folders it links and no others: an include going up a layer does not
# build.
function(albumhound_include_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include_roots/${folder})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder}
      SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# A static library for the folder of the calling CMakeLists.txt.
function(albumhound_folder_library target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LINKS")
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  add_library(${target} STATIC ${ARG_SOURCES})
  albumhound_include_root(${target} ${folder})
  target_link_libraries(${target} ${ARG_LINKS})
  albumhound_warnings(${target})
  albumhound_strict_text(${target})
endfunction()
