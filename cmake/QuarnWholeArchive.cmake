# quarn_link_whole_archive(<target> <libraries>... [THEN <more link items>...])
#
# Links every object of each engine library into <target>, whether or not anything names it.
# The engine registers classes, start callbacks, bindings and the global operator new from static
# initialisers in objects nothing references by name; a plain static link would drop them.
#
# The archive files are wrapped in linker flags rather than CMake's WHOLE_ARCHIVE link feature,
# which CMake refuses as soon as a library also reaches the target through another library's link
# interface (core through gfx, for example). The libraries are then linked normally as well, for
# their usage requirements (include folders, their own dependencies), followed by the THEN items
# (GoogleTest, the host application layer, ...). <target> depends on the libraries so that the
# archive files exist before it links.
function(quarn_link_whole_archive target)
  cmake_parse_arguments(QW "" "" "THEN" ${ARGN})
  set(_files "")
  foreach(_l ${QW_UNPARSED_ARGUMENTS})
    list(APPEND _files "$<TARGET_FILE:${_l}>")
  endforeach()
  add_dependencies(${target} ${QW_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE "-Wl,--whole-archive" ${_files} "-Wl,--no-whole-archive"
                        ${QW_UNPARSED_ARGUMENTS} ${QW_THEN})
endfunction()
