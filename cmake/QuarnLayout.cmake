# The lists the layout check reads (scripts/check_layout.py), written at configure time into
# <build>/layout/, in the release build and the fuzz build alike.
#
# quarn_write_layout_lists()
#   At the end of the top-level folder (after the calls other folders defer to it, which add
#   build-order edges to targets made later in the tree), walks every folder CMake added, from the
#   top, and writes:
#     cmake-order.txt        the folders that declare targets, in the order CMake added them;
#     library-links.txt      each engine library (quarn_*): its name, its folder, the engine
#                            libraries it links with their folders, every source it compiles
#                            (relative to the top; the jumbo batches, which only include the
#                            library's own sources, left out):
#                            "quarn_text text : quarn_core=core ... : text/Font.cpp ...";
#     test-executables.txt   each test executable (<name>_tests; in the fuzz build every
#                            executable, the fuzz targets with the sanitized tests), its folder and
#                            the engine libraries it links with their folders (the whole archives
#                            by their files, the others by name): "text_tests text quarn_text=text ...";
#     target-dependencies.txt  each target with build-order edges of its own (add_dependencies,
#                            quarn_link_whole_archive's among them), its folder and the tree's
#                            targets it waits for with their folders (outside ones, imported, left
#                            out): "render_tests render : bundle_data=shell".
#                            The targets of the top-level folder, which ties the build together,
#                            are not listed, neither as waiting nor as waited for (the class
#                            libraries' modules are made there from the runtime's own files, before
#                            any folder's targets, so that the build starts them first).
#
# quarn_add_layout_link_checks([LABELS <label>...])
#   The CTest entries that check the link lists and the build-order edges against layers.txt (the
#   folders' order is checked in the release build only: the fuzz build adds a chosen few).

function(_quarn_layout_folder_of target variable)
  get_target_property(_folder ${target} SOURCE_DIR)
  file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${_folder})
  set(${variable} ${_folder} PARENT_SCOPE)
endfunction()

function(_quarn_layout_walk folder)
  get_property(_targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  file(RELATIVE_PATH _relative ${CMAKE_SOURCE_DIR} ${folder})
  if(_targets)
    set_property(GLOBAL APPEND PROPERTY QUARN_SOURCE_FOLDERS "${_relative}")
  endif()
  foreach(_target ${_targets})
    get_target_property(_type ${_target} TYPE)
    if(NOT _relative STREQUAL "")
      get_target_property(_waits ${_target} MANUALLY_ADDED_DEPENDENCIES)
      if(_waits)
        set(_line "${_target} ${_relative} :")
        foreach(_wait ${_waits})
          if(NOT TARGET ${_wait})
            continue()
          endif()
          get_target_property(_imported ${_wait} IMPORTED)
          if(_imported)
            continue()
          endif()
          _quarn_layout_folder_of(${_wait} _wait_folder)
          if("${_wait_folder}" STREQUAL "")
            continue()
          endif()
          string(APPEND _line " ${_wait}=${_wait_folder}")
        endforeach()
        set_property(GLOBAL APPEND PROPERTY QUARN_TARGET_DEPENDENCIES "${_line}")
      endif()
    endif()
    if(_type STREQUAL "EXECUTABLE" AND (_target MATCHES "_tests$" OR QUARN_FUZZ))
      set(_line "${_target} ${_relative}")
      set(_linked "")
      get_target_property(_links ${_target} LINK_LIBRARIES)
      foreach(_link ${_links})
        if(_link MATCHES "^\\$<TARGET_FILE:(quarn_[A-Za-z0-9_]+)>$")
          set(_link ${CMAKE_MATCH_1})
        endif()
        if(_link MATCHES "^quarn_" AND TARGET ${_link} AND NOT _link IN_LIST _linked)
          list(APPEND _linked ${_link})
          _quarn_layout_folder_of(${_link} _link_folder)
          string(APPEND _line " ${_link}=${_link_folder}")
        endif()
      endforeach()
      set_property(GLOBAL APPEND PROPERTY QUARN_TEST_EXECUTABLES "${_line}")
    endif()
    if(NOT _type STREQUAL "STATIC_LIBRARY" OR NOT _target MATCHES "^quarn_")
      continue()
    endif()
    set(_line "${_target} ${_relative} :")
    get_target_property(_links ${_target} LINK_LIBRARIES)
    foreach(_link ${_links})
      if(_link MATCHES "^quarn_" AND TARGET ${_link})
        _quarn_layout_folder_of(${_link} _link_folder)
        string(APPEND _line " ${_link}=${_link_folder}")
      endif()
    endforeach()
    string(APPEND _line " :")
    get_target_property(_sources ${_target} SOURCES)
    foreach(_source ${_sources})
      get_filename_component(_source ${_source} ABSOLUTE BASE_DIR ${folder})
      file(RELATIVE_PATH _source_built ${CMAKE_BINARY_DIR} ${_source})
      if(QUARN_UNITY AND _source_built MATCHES "^([^.][^/]*/)*unity/[^/]+\\.cpp$")
        continue()
      endif()
      file(RELATIVE_PATH _source_relative ${CMAKE_SOURCE_DIR} ${_source})
      string(APPEND _line " ${_source_relative}")
    endforeach()
    set_property(GLOBAL APPEND PROPERTY QUARN_LIBRARY_LINKS "${_line}")
  endforeach()
endfunction()

function(_quarn_layout_write property file)
  get_property(_lines GLOBAL PROPERTY ${property})
  list(FILTER _lines EXCLUDE REGEX "^$")
  list(JOIN _lines "\n" _lines)
  file(WRITE ${CMAKE_BINARY_DIR}/layout/${file} "${_lines}\n")
endfunction()

function(quarn_write_layout_lists)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _quarn_write_layout_lists)
endfunction()

function(_quarn_write_layout_lists)
  quarn_walk_folders(${CMAKE_SOURCE_DIR} _quarn_layout_walk)
  _quarn_layout_write(QUARN_SOURCE_FOLDERS cmake-order.txt)
  _quarn_layout_write(QUARN_LIBRARY_LINKS library-links.txt)
  _quarn_layout_write(QUARN_TEST_EXECUTABLES test-executables.txt)
  _quarn_layout_write(QUARN_TARGET_DEPENDENCIES target-dependencies.txt)
endfunction()

function(quarn_add_layout_link_checks)
  cmake_parse_arguments(QL "" "" "LABELS" ${ARGN})
  set(_check ${CMAKE_SOURCE_DIR}/scripts/check_layout.py ${CMAKE_SOURCE_DIR})
  add_test(NAME layout.LinksFollowTheIncludes
           COMMAND Python3::Interpreter ${_check} links ${CMAKE_BINARY_DIR}/layout/library-links.txt)
  # The test executables' links follow the layers (the shared test support aside).
  add_test(NAME layout.TestLinksFollowTheLayers
           COMMAND Python3::Interpreter ${_check} test-links ${CMAKE_BINARY_DIR}/layout/test-executables.txt)
  add_test(NAME layout.BuildOrderFollowsTheLayers
           COMMAND Python3::Interpreter ${_check} dependencies ${CMAKE_BINARY_DIR}/layout/target-dependencies.txt)
  if(QL_LABELS)
    set_tests_properties(layout.LinksFollowTheIncludes layout.TestLinksFollowTheLayers
                         layout.BuildOrderFollowsTheLayers PROPERTIES LABELS "${QL_LABELS}")
  endif()
endfunction()
