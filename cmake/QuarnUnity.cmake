# Jumbo translation units for the tree's own libraries (QUARN_UNITY).
#
# With QUARN_UNITY (on by default) each engine library compiles as a few large translation units,
# each #including up to QUARN_UNITY_BATCH_SIZE of its sources: the headers they share are parsed
# once per batch instead of once per source, which roughly halves a first build. ./play and
# ./test's release build in build/ use it. The fuzz build (build-fuzz/, clang) configures with
# -DQUARN_UNITY=OFF and compiles every source of the libraries in QUARN_FUZZ_LIBRARIES (the top
# CMakeLists.txt) on its own; the AddressSanitizer and ThreadSanitizer builds (build-asan/,
# build-tsan/) configure with -DQUARN_UNITY_FUZZED_ONLY=ON, which batches only those libraries and
# compiles the rest (the app shell's, the game's, the data builder's) source by source. So every
# source is still compiled on its own in one build of ./test, and a source that only builds next to
# the others in its batch (an include it gets from a neighbour) fails there. A library left out of
# QUARN_FUZZ_LIBRARIES is compiled alone in the sanitizer builds: the safe side.
#
# With QUARN_UNITY_TESTS (off by default; ./test sets it for the AddressSanitizer, ThreadSanitizer
# and fuzz builds) the test executables' own sources (every executable <name>_tests) are batched
# too, QUARN_UNITY_TESTS_BATCH_SIZE (8) to a batch in the order of the executable's sources: a test
# source parses the test framework's headers and most of the engine's, and a batch of 8 compiles
# in about the time of a library's batch of 16, so no batch holds up the end of a build. The release
# build leaves it off and compiles every test source alone: that is where a test source that only
# builds after a neighbour's includes fails. QUARN_UNITY_TESTS is apart from QUARN_UNITY: the fuzz
# build compiles its libraries source by source and its test executables in batches. A test source
# with file-scope using-directives is batched only with the sources that open the same namespaces
# (read from the source at configure time, which ./test does on every run); a source another
# target of its folder compiles too (not a test executable) is left alone. Test names are unique
# per executable already (they link today); the tests' other file-local names are unique within
# their executable, by the same rule as the libraries'.
#
# The batch files (<build>/<folder>/unity/<target>_<batch>.cpp) name their sources relative to the
# tree, found through -iquote with the tree's path relative to the build folder: __FILE__ and the
# debug line tables say "../core/Object.cpp" as a source compiled on its own does, no absolute path
# of the checkout reaches the programs (an export's player holds none), and the compiler cache
# shares the batches between clones as it shares single sources (CCACHE_BASEDIR). The batched
# sources stay in the target as HEADER_FILE_ONLY.
#
# Sources in one batch share one scope: file-local names (anonymous namespaces, static functions
# and globals, file-scope using-directives, macros) are visible to the sources after them. Two
# file-local helpers of one name in one library are a fault here even when they sit in different
# batches today (a new source moves the batches' edges): the tree gives them names of their own.
# A source whose file-scope names cannot simply be renamed is left out (quarn_unity_exclude) or
# batched only with the sources that share them (quarn_unity_group), each with its reason.
# Generated sources (the shader grammar and scanner) and sources with compile options of their
# own are always compiled on their own. Without QUARN_UNITY_TESTS, test executables keep one object
# per source.
#
# quarn_unity(<target> [BATCH <n>])
#   Builds the target's C++ sources in batches of QUARN_UNITY_BATCH_SIZE (or <n>) in the order of
#   its source list, when QUARN_UNITY is on. The batches are made at the end of the current
#   folder's CMakeLists.txt, so sources added and excluded after the call count.
# quarn_unity_exclude(<reason> <source>...)
#   Compiles the sources (of the current folder's targets) on their own.
# quarn_unity_group(<name> <reason> <source>...)
#   Puts the sources in one batch of their own, named <name>, apart from the other sources.

option(QUARN_UNITY "Build the tree's own libraries as jumbo translation units" ON)
option(QUARN_UNITY_FUZZED_ONLY "With QUARN_UNITY, batch only the libraries the fuzz build compiles source by source (QUARN_FUZZ_LIBRARIES)" OFF)
set(QUARN_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per jumbo translation unit (QUARN_UNITY)")
option(QUARN_UNITY_TESTS "Build the test executables' own sources (<name>_tests) in jumbo batches too" OFF)
set(QUARN_UNITY_TESTS_BATCH_SIZE 8 CACHE STRING "Sources per jumbo translation unit of a test executable (QUARN_UNITY_TESTS)")

# With QUARN_UNITY_TESTS, at the end of the top folder (every target declared): each test
# executable's sources in batches, apart from the sources another target of its folder compiles.
if(QUARN_UNITY_TESTS)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quarn_walk_folders ${CMAKE_SOURCE_DIR} _quarn_unity_tests)
endif()

function(quarn_unity target)
  cmake_parse_arguments(QU "" "BATCH" "" ${ARGN})
  if(NOT QUARN_UNITY)
    return()
  endif()
  if(QUARN_UNITY_FUZZED_ONLY AND NOT target IN_LIST QUARN_FUZZ_LIBRARIES)
    return()
  endif()
  if(NOT QU_BATCH)
    set(QU_BATCH ${QUARN_UNITY_BATCH_SIZE})
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _quarn_unity_batches ${target} ${QU_BATCH})")
endfunction()

# Writes <target>'s batch file <name> including <sources> (paths relative to the tree) and adds it.
# The target may belong to another folder than the current one (the test executables' batches are
# made from the top folder): the source properties are set in the target's folder.
function(_quarn_unity_write target name)
  set(_content "// Generated by cmake/QuarnUnity.cmake: one jumbo translation unit of ${target}.\n")
  foreach(_source ${ARGN})
    string(APPEND _content "#include \"${_source}\"\n")
  endforeach()
  get_target_property(_binary_dir ${target} BINARY_DIR)
  set(_file ${_binary_dir}/unity/${target}_${name}.cpp)
  # Rewritten only when its content changes, so a configure run rebuilds no batch by itself.
  file(CONFIGURE OUTPUT ${_file} CONTENT "${_content}" @ONLY)
  file(RELATIVE_PATH _tree ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  if(NOT _tree)
    set(_tree .)
  endif()
  # The compiler runs in the build folder: -iquote ${_tree} finds "core/Object.cpp" as
  # "../core/Object.cpp", the name a source compiled on its own has.
  set(_options -iquote ${_tree})
  if(_quarn_unity_test_sources AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ warns of a class defined in an included file whose base sits in the anonymous namespace
    # (-Wsubobject-linkage): a header included by two sources would define it twice, differently.
    # A test on a file-local fixture is such a class once a batch includes its source, and a batch
    # includes each source once.
    list(APPEND _options -Wno-subobject-linkage)
  endif()
  set_source_files_properties(${_file} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${_options}"
                              QUARN_UNITY_BATCH ON)
  target_sources(${target} PRIVATE ${_file})
endfunction()

# Batches <target>'s sources. <shared> lists sources that other targets of its folder compile as
# they are: those stay out of the batches (a batched source is marked HEADER_FILE_ONLY for the
# whole folder).
function(_quarn_unity_batches target size)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_source_dir ${target} SOURCE_DIR)
  set(_shared ${ARGN})
  set(_batched "")
  set(_groups "")
  foreach(_source ${_sources})
    if(NOT _source MATCHES "\\.(cpp|cc|cxx)$" OR _source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(_path ${_source} ABSOLUTE BASE_DIR ${_source_dir})
    if(_path IN_LIST _shared)
      continue()
    endif()
    get_source_file_property(_skip ${_path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(_generated ${_path} TARGET_DIRECTORY ${target} GENERATED)
    get_source_file_property(_options ${_path} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    get_source_file_property(_definitions ${_path} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    file(RELATIVE_PATH _relative ${CMAKE_SOURCE_DIR} ${_path})
    if(_skip OR _generated OR _options OR _definitions OR _relative MATCHES "^\\.\\./")
      continue()
    endif()
    set_source_files_properties(${_path} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    get_source_file_property(_group ${_path} TARGET_DIRECTORY ${target} QUARN_UNITY_GROUP)
    if(NOT _group AND _quarn_unity_test_sources)
      # A test source's file-scope using-directives reach the sources after it: it is batched only
      # with the sources that open the same namespaces.
      file(STRINGS ${_path} _usings REGEX "^using namespace [A-Za-z0-9_:]+;")
      if(_usings)
        list(TRANSFORM _usings REPLACE "^using namespace ([A-Za-z0-9_:]+);.*$" "\\1")
        list(SORT _usings)
        list(REMOVE_DUPLICATES _usings)
        string(REPLACE ";" "_" _group "using_${_usings}")
        string(REPLACE "::" "_" _group "${_group}")
      endif()
    endif()
    if(_group)
      if(NOT _group IN_LIST _groups)
        list(APPEND _groups ${_group})
        set(_group_${_group} "")
      endif()
      list(APPEND _group_${_group} ${_relative})
    else()
      list(APPEND _batched ${_relative})
    endif()
  endforeach()
  # The named batches first: the build starts a target's objects in the order of its sources, and
  # a named batch is not made smaller by the batch size, so it is the one to start early. A test
  # executable's named batches are (their sources are many, and no two of them need each other).
  foreach(_group ${_groups})
    if(_quarn_unity_test_sources)
      _quarn_unity_split(${target} ${_group}_ ${size} ${_group_${_group}})
    else()
      _quarn_unity_write(${target} ${_group} ${_group_${_group}})
    endif()
  endforeach()
  _quarn_unity_split(${target} "" ${size} ${_batched})
endfunction()

# Writes <sources> as <target>'s batches <prefix>0, <prefix>1, ... of <size> sources each.
function(_quarn_unity_split target prefix size)
  set(_batched ${ARGN})
  set(_batch 0)
  list(LENGTH _batched _left)
  while(_left GREATER 0)
    set(_these "")
    foreach(_i RANGE 1 ${size})
      if(NOT _batched)
        break()
      endif()
      list(POP_FRONT _batched _source)
      list(APPEND _these ${_source})
    endforeach()
    _quarn_unity_write(${target} ${prefix}${_batch} ${_these})
    math(EXPR _batch "${_batch} + 1")
    list(LENGTH _batched _left)
  endwhile()
endfunction()

function(quarn_unity_exclude reason)
  if(NOT reason OR NOT ARGN)
    message(FATAL_ERROR "quarn_unity_exclude(<reason> <source>...): a reason and at least one source")
  endif()
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(quarn_unity_group name reason)
  if(NOT reason OR NOT ARGN)
    message(FATAL_ERROR "quarn_unity_group(<name> <reason> <source>...): a reason and at least one source")
  endif()
  set_source_files_properties(${ARGN} PROPERTIES QUARN_UNITY_GROUP ${name})
endfunction()

function(_quarn_unity_tests folder)
  get_property(_targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  set(_tests "")
  set(_shared "")
  foreach(_target ${_targets})
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "EXECUTABLE" AND _target MATCHES "_tests$")
      list(APPEND _tests ${_target})
      continue()
    endif()
    get_target_property(_sources ${_target} SOURCES)
    if(NOT _sources)
      continue()
    endif()
    foreach(_source ${_sources})
      get_filename_component(_path ${_source} ABSOLUTE BASE_DIR ${folder})
      list(APPEND _shared ${_path})
    endforeach()
  endforeach()
  set(_quarn_unity_test_sources TRUE)
  foreach(_target ${_tests})
    get_target_property(_sources ${_target} SOURCES)
    list(FILTER _sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    list(LENGTH _sources _count)
    # One source batched alone would only change its object's name.
    if(_count GREATER 1)
      _quarn_unity_batches(${_target} ${QUARN_UNITY_TESTS_BATCH_SIZE} ${_shared})
    endif()
  endforeach()
endfunction()
