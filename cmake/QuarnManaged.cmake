# The managed toolchain: C# assemblies compiled with mcs, and full ahead-of-time compilation of
# assemblies into static objects linked into an executable.
#
# quarn_add_assembly(<Name> [SET <set>] [SOURCES <files>...] [GLOB] [DOC] [SYMBOLS] [REFERENCES <assemblies>...] [OPTIONS <flags>...])
#   Compiles C# sources with mcs into ${QUARN_MANAGED_DIR}/<Name>.dll (target managed_<Name>).
#   DOC also writes the sources' /// comments to <Name>.xml beside it (mcs -doc; target property
#   QUARN_ASSEMBLY_DOC), which the API reference reads (tools/apiref/). A public member without one
#   is not a warning; a malformed one is.
#   SYMBOLS also writes the debug symbols to <Name>.dll.mdb beside it (mcs -debug; target property
#   QUARN_ASSEMBLY_SYMBOLS): the runtime reads them from beside the assembly to name a method's
#   source file and line (a script's wrong message signature, say), a source of the tree as
#   quarn/<path from the tree's top>. For script assemblies.
#   With SET the assembly belongs to a separate set of assemblies (a test data set's own
#   Assembly-CSharp, say): ${QUARN_MANAGED_DIR}/<set>/<Name>.dll, target managed_<set>_<Name>, so it
#   may share its name with an assembly outside the set.
#   GLOB adds every *.cs below the current source folder except those in tests/ folders.
#   REFERENCES names assemblies declared earlier with quarn_add_assembly (outside any set), or class
#   libraries (System, System.Core, ...; mscorlib is always referenced). OPTIONS go to mcs as given.
#
# quarn_aot_compile(<var> [SET <set>] ASSEMBLIES <names>...)
#   Compiles each named assembly (ours or a class library) with
#   `mono ${QUARN_AOT_MONO_OPTIONS} --aot=full,static` (its assembler text corrected by
#   scripts/aot_method_table_fixup.py before it is assembled) and sets, in the order given:
#     <var>_OBJECTS  the static objects to link
#     <var>_SYMBOLS  the module-information symbol each object exports (mono_aot_module_<Name>_info,
#                    every character outside [A-Za-z0-9] of the name replaced by '_')
#     <var>_TARGETS  the targets producing the objects (add them as dependencies)
#   With SET a name declared in that set means the set's assembly.
#   Class-library objects are kept in ${QUARN_AOT_CACHE}/<mono version>/ keyed by the runtime build,
#   the options and the library's content, so they are compiled once per machine, not per build tree.
#
# quarn_link_aot_modules(<executable> [SET <set>] ASSEMBLIES <names>...)
#   Links the modules of the named assemblies into <executable> (with -rdynamic, so that
#   DllImport("__Internal") finds the executable's exported functions) and generates the header
#   QuarnAotModules.h for it: `kQuarnAotModules`, an array of {assembly name, address of module
#   information} in the order given, the order in which the host must pass `*info` to
#   mono_aot_register_module before the runtime starts. In full-AOT mode every assembly that will
#   load needs its module, including every class library the others reference (QUARN_CLASS_LIBRARIES).
#
# Assemblies are declared before they are referenced (declare lower subsystems first).

find_program(QUARN_MCS mcs REQUIRED)
find_program(QUARN_MONO mono REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUARN_MONO_RUNTIME REQUIRED IMPORTED_TARGET mono-2)

execute_process(COMMAND ${QUARN_MONO} --version=number
                OUTPUT_VARIABLE QUARN_MONO_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _qm_rc)
if(NOT _qm_rc EQUAL 0 OR QUARN_MONO_VERSION STREQUAL "")
  message(FATAL_ERROR "QuarnManaged: `${QUARN_MONO} --version=number` failed")
endif()

# The class libraries of the runtime's 4.5 profile: <prefix>/lib/mono/4.5 beside <prefix>/bin/mono.
get_filename_component(_qm_mono_real ${QUARN_MONO} REALPATH)
get_filename_component(_qm_prefix ${_qm_mono_real} DIRECTORY)
get_filename_component(_qm_prefix ${_qm_prefix} DIRECTORY)
set(QUARN_CLASS_LIBRARY_DIR ${_qm_prefix}/lib/mono/4.5 CACHE PATH "Class-library assemblies the AOT modules are built from")
if(NOT EXISTS ${QUARN_CLASS_LIBRARY_DIR}/mscorlib.dll)
  message(FATAL_ERROR "QuarnManaged: no mscorlib.dll in ${QUARN_CLASS_LIBRARY_DIR}")
endif()

# mscorlib, System and System.Core with every assembly they reference, transitively (System refers
# to System.Configuration, System.Xml, Mono.Security and System.Numerics; System.Configuration to
# System.Security). Any of them may load once System is in use, so full-AOT hosts link all of them.
set(QUARN_CLASS_LIBRARIES System.Core System mscorlib
    Mono.Security System.Configuration System.Numerics System.Security System.Xml)

# -O=-float32: float arithmetic in double intermediates. It is baked into the generated code, so
# every module, class libraries included, is compiled with it (a runtime option does not change AOT code).
set(QUARN_AOT_MONO_OPTIONS -O=-float32)
set(QUARN_AOT_OPTIONS full,static)
# The compiler's assembler text is corrected before it is assembled (cmake/QuarnAotCompile.cmake),
# so the build runs the assembler the compiler would run, with the compiler's flags.
find_program(QUARN_AOT_ASSEMBLER as REQUIRED)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(QUARN_AOT_ASSEMBLER_FLAGS --64)
else()
  set(QUARN_AOT_ASSEMBLER_FLAGS "")
endif()
set(_QM_AOT_FIXUP ${PROJECT_SOURCE_DIR}/scripts/aot_method_table_fixup.py)

if(DEFINED ENV{QUARN_AOT_CACHE} AND NOT "$ENV{QUARN_AOT_CACHE}" STREQUAL "")
  set(_qm_cache_default "$ENV{QUARN_AOT_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_qm_cache_default "$ENV{XDG_CACHE_HOME}/quarn/aot")
elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
  set(_qm_cache_default "$ENV{HOME}/.cache/quarn/aot")
else()
  set(_qm_cache_default "${CMAKE_BINARY_DIR}/aot-cache")
endif()
set(QUARN_AOT_CACHE "${_qm_cache_default}" CACHE PATH "Machine-wide cache of class-library AOT objects")

set(QUARN_MANAGED_DIR ${CMAKE_BINARY_DIR}/managed)
set(QUARN_AOT_DIR ${QUARN_MANAGED_DIR}/aot)
file(MAKE_DIRECTORY ${QUARN_AOT_DIR})
set(_QM_AOT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QuarnAotCompile.cmake)
# The options every AOT compile step passes to the script (a list-valued option stays one argument).
string(REPLACE ";" "\\;" _qm_mono_options "${QUARN_AOT_MONO_OPTIONS}")
string(REPLACE ";" "\\;" _qm_aot_options "${QUARN_AOT_OPTIONS}")
string(REPLACE ";" "\\;" _qm_as_flags "${QUARN_AOT_ASSEMBLER_FLAGS}")
set(_QM_AOT_ARGS -DMONO=${QUARN_MONO} -DMONO_OPTIONS=${_qm_mono_options} -DAOT_OPTIONS=${_qm_aot_options}
                 -DPYTHON=${Python3_EXECUTABLE} -DFIXUP=${_QM_AOT_FIXUP}
                 -DASSEMBLER=${QUARN_AOT_ASSEMBLER} -DASSEMBLER_FLAGS=${_qm_as_flags})

function(_quarn_is_class_library name out)
  if(EXISTS ${QUARN_CLASS_LIBRARY_DIR}/${name}.dll)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(quarn_add_assembly name)
  cmake_parse_arguments(QA "GLOB;DOC;SYMBOLS" "SET" "SOURCES;REFERENCES;OPTIONS" ${ARGN})
  set(_srcs "")
  foreach(_s ${QA_SOURCES})
    get_filename_component(_abs ${_s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND _srcs ${_abs})
  endforeach()
  if(QA_GLOB)
    file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cs)
    foreach(_f ${_all})
      file(RELATIVE_PATH _rel ${CMAKE_CURRENT_SOURCE_DIR} ${_f})
      if(NOT _rel MATCHES "(^|/)tests/")
        list(APPEND _srcs ${_f})
      endif()
    endforeach()
  endif()
  list(REMOVE_DUPLICATES _srcs)
  if(NOT _srcs)
    message(FATAL_ERROR "quarn_add_assembly(${name}): no sources")
  endif()

  if(QA_SET)
    set(_out ${QUARN_MANAGED_DIR}/${QA_SET}/${name}.dll)
    set(_asm_target managed_${QA_SET}_${name})
    file(MAKE_DIRECTORY ${QUARN_MANAGED_DIR}/${QA_SET})
  else()
    set(_out ${QUARN_MANAGED_DIR}/${name}.dll)
    set(_asm_target managed_${name})
  endif()
  set(_refs "")
  set(_deps "")
  set(_targets "")
  # Every assembly file this one depends on, transitively: its AOT image records their identities.
  set(_closure "")
  foreach(_r ${QA_REFERENCES})
    if(TARGET managed_${_r})
      get_target_property(_file managed_${_r} QUARN_ASSEMBLY_FILE)
      get_target_property(_rc managed_${_r} QUARN_ASSEMBLY_CLOSURE)
      list(APPEND _refs -r:${_file})
      list(APPEND _deps ${_file})
      list(APPEND _targets managed_${_r})
      list(APPEND _closure ${_file} ${_rc})
    else()
      _quarn_is_class_library(${_r} _is_lib)
      if(NOT _is_lib)
        message(FATAL_ERROR "quarn_add_assembly(${name}): reference ${_r} is neither a declared assembly nor a class library in ${QUARN_CLASS_LIBRARY_DIR}")
      endif()
      list(APPEND _refs -r:${QUARN_CLASS_LIBRARY_DIR}/${_r}.dll)
      list(APPEND _deps ${QUARN_CLASS_LIBRARY_DIR}/${_r}.dll)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _closure)

  set(_doc_options "")
  set(_doc "")
  if(QA_DOC)
    string(REGEX REPLACE "\\.dll$" ".xml" _doc ${_out})
    # CS1591: a public member without a /// comment.
    set(_doc_options -doc:${_doc} -nowarn:1591)
  endif()
  set(_symbol_options "")
  set(_symbols "")
  if(QA_SYMBOLS)
    set(_symbols ${_out}.mdb)
    # Sources named from the tree's top as quarn/<path> (a bundle holds no path of this machine).
    set(_symbol_options -debug -pathmap:${PROJECT_SOURCE_DIR}=quarn)
  endif()
  add_custom_command(
    OUTPUT ${_out} ${_doc} ${_symbols}
    COMMAND ${QUARN_MCS} -target:library -optimize+ ${QUARN_MCS_WARNING_OPTIONS} ${_doc_options} ${_symbol_options} ${QA_OPTIONS}
            ${_refs} -out:${_out} ${_srcs}
    DEPENDS ${_srcs} ${_deps} ${_targets}
    COMMENT "Compiling C# assembly ${name}.dll"
    VERBATIM)
  add_custom_target(${_asm_target} ALL DEPENDS ${_out} ${_doc} ${_symbols})
  set_target_properties(${_asm_target} PROPERTIES
    QUARN_ASSEMBLY_FILE ${_out}
    QUARN_ASSEMBLY_DOC "${_doc}"
    QUARN_ASSEMBLY_SYMBOLS "${_symbols}"
    QUARN_ASSEMBLY_CLOSURE "${_closure}")
endfunction()

# The build-tree object of a class library, copied (hard-linked when possible) from the machine-wide
# cache. The step leaves the object untouched when its key is unchanged, so nothing relinks; its
# stamp is what tells the build the step is done, so a build with nothing to do runs none of these.
# A package upgrade installs files with their old timestamps, so the step also depends on the
# folders they are renamed into (the class-library folder and the one the library's file really
# lives in), whose times an upgrade moves on, and on the runtime itself.
function(_quarn_class_library_aot name out_object out_target)
  string(MAKE_C_IDENTIFIER ${name} _id)
  set(_target quarn_aot_${_id})
  set(_obj ${QUARN_AOT_DIR}/${name}.dll.o)
  set(_stamp ${QUARN_AOT_DIR}/${name}.dll.o.stamp)
  if(NOT TARGET ${_target})
    set(_dll ${QUARN_CLASS_LIBRARY_DIR}/${name}.dll)
    get_filename_component(_dll_real ${_dll} REALPATH)
    get_filename_component(_dll_folder ${_dll_real} DIRECTORY)
    get_filename_component(_mono_real ${QUARN_MONO} REALPATH)
    add_custom_command(
      OUTPUT ${_stamp}
      BYPRODUCTS ${_obj}
      COMMAND ${CMAKE_COMMAND} ${_QM_AOT_ARGS}
              -DASSEMBLY=${_dll}
              -DOUTPUT=${_obj}
              -DCACHE_DIR=${QUARN_AOT_CACHE}/${QUARN_MONO_VERSION}
              -P ${_QM_AOT_SCRIPT}
      COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
      DEPENDS ${_dll} ${_dll_real} ${_dll_folder} ${QUARN_CLASS_LIBRARY_DIR} ${_mono_real} ${_QM_AOT_SCRIPT} ${_QM_AOT_FIXUP}
      COMMENT "AOT module ${name} (cache: ${QUARN_AOT_CACHE}/${QUARN_MONO_VERSION})"
      VERBATIM)
    add_custom_target(${_target} DEPENDS ${_stamp})
  endif()
  set(${out_object} ${_obj} PARENT_SCOPE)
  set(${out_target} ${_target} PARENT_SCOPE)
endfunction()

# `set` is the assembly's set, or empty for an assembly outside every set.
function(_quarn_assembly_aot name set out_object out_target)
  if(set)
    set(_asm_target managed_${set}_${name})
    set(_obj ${QUARN_AOT_DIR}/${set}/${name}.dll.o)
    set(_target quarn_aot_${set}_${name})
    file(MAKE_DIRECTORY ${QUARN_AOT_DIR}/${set})
  else()
    set(_asm_target managed_${name})
    set(_obj ${QUARN_AOT_DIR}/${name}.dll.o)
    set(_target quarn_aot_${name})
  endif()
  if(NOT TARGET ${_target})
    get_target_property(_dll ${_asm_target} QUARN_ASSEMBLY_FILE)
    get_target_property(_closure ${_asm_target} QUARN_ASSEMBLY_CLOSURE)
    if(NOT _closure)
      set(_closure "")
    endif()
    # The image records the identity of every assembly it was compiled against: redo it when one
    # of ours is rebuilt, or when a class-library object changes (a runtime or library upgrade).
    set(_lib_objects "")
    set(_lib_targets "")
    foreach(_lib ${QUARN_CLASS_LIBRARIES})
      _quarn_class_library_aot(${_lib} _lo _lt)
      list(APPEND _lib_objects ${_lo})
      list(APPEND _lib_targets ${_lt})
    endforeach()
    add_custom_command(
      OUTPUT ${_obj}
      COMMAND ${CMAKE_COMMAND} ${_QM_AOT_ARGS}
              -DASSEMBLY=${_dll}
              -DOUTPUT=${_obj}
              "-DMONO_PATH=${QUARN_MANAGED_DIR}"
              -P ${_QM_AOT_SCRIPT}
      DEPENDS ${_dll} ${_asm_target} ${_closure} ${_lib_objects} ${_lib_targets} ${QUARN_MONO} ${_QM_AOT_SCRIPT} ${_QM_AOT_FIXUP}
      COMMENT "AOT module ${name}"
      VERBATIM)
    add_custom_target(${_target} DEPENDS ${_obj})
  endif()
  set(${out_object} ${_obj} PARENT_SCOPE)
  set(${out_target} ${_target} PARENT_SCOPE)
endfunction()

function(quarn_aot_compile var)
  cmake_parse_arguments(QC "" "SET" "ASSEMBLIES" ${ARGN})
  set(_objects "")
  set(_symbols "")
  set(_targets "")
  foreach(_a ${QC_ASSEMBLIES})
    if(QC_SET AND TARGET managed_${QC_SET}_${_a})
      _quarn_assembly_aot(${_a} ${QC_SET} _o _t)
    elseif(TARGET managed_${_a})
      _quarn_assembly_aot(${_a} "" _o _t)
    else()
      _quarn_is_class_library(${_a} _is_lib)
      if(NOT _is_lib)
        message(FATAL_ERROR "quarn_aot_compile: ${_a} is neither a declared assembly nor a class library in ${QUARN_CLASS_LIBRARY_DIR}")
      endif()
      _quarn_class_library_aot(${_a} _o _t)
    endif()
    string(REGEX REPLACE "[^A-Za-z0-9]" "_" _sym ${_a})
    list(APPEND _objects ${_o})
    list(APPEND _symbols mono_aot_module_${_sym}_info)
    list(APPEND _targets ${_t})
  endforeach()
  set(${var}_OBJECTS ${_objects} PARENT_SCOPE)
  set(${var}_SYMBOLS ${_symbols} PARENT_SCOPE)
  set(${var}_TARGETS ${_targets} PARENT_SCOPE)
endfunction()

function(quarn_link_aot_modules exe)
  cmake_parse_arguments(QL "" "SET" "ASSEMBLIES" ${ARGN})
  set(_set "")
  if(QL_SET)
    set(_set SET ${QL_SET})
  endif()
  quarn_aot_compile(_ql ${_set} ASSEMBLIES ${QL_ASSEMBLIES})

  set(_decls "")
  set(_rows "")
  foreach(_a _s IN ZIP_LISTS QL_ASSEMBLIES _ql_SYMBOLS)
    string(APPEND _decls "extern void* ${_s};\n")
    string(APPEND _rows "    {\"${_a}\", &${_s}},\n")
  endforeach()
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${exe}_aot)
  file(CONFIGURE OUTPUT ${_dir}/QuarnAotModules.h CONTENT
"// Generated by cmake/QuarnManaged.cmake: the ahead-of-time compiled managed modules linked into
// ${exe}, in registration order. Pass *info of each to mono_aot_register_module before the runtime starts.
#pragma once

extern \"C\" {
${_decls}}

struct QuarnAotModule
{
    const char* assembly;
    void* const* info;
};

inline constexpr QuarnAotModule kQuarnAotModules[] = {
${_rows}};
" @ONLY)

  set_source_files_properties(${_ql_OBJECTS} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${exe} PRIVATE ${_ql_OBJECTS})
  target_include_directories(${exe} PRIVATE ${_dir})
  target_link_libraries(${exe} PRIVATE PkgConfig::QUARN_MONO_RUNTIME)
  set_target_properties(${exe} PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(${exe} ${_ql_TARGETS})
endfunction()

# The class libraries' modules are declared here, in the top folder before any subsystem's: the
# build starts the steps that are ready in the order they are declared, and these need nothing of
# the tree, so they start with the first C++ sources and run beside them. Declared with the first
# executable that links them (the scripting tests'), a whole tree's build started them after the
# objects of every subsystem below scripting/ and their tests, six minutes into a cold ./test.
foreach(_qm_library ${QUARN_CLASS_LIBRARIES})
  _quarn_class_library_aot(${_qm_library} _qm_object _qm_target)
endforeach()
