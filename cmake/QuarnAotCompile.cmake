# cmake -P script: compiles one assembly ahead of time into a static object.
#   -DMONO=<mono> -DMONO_OPTIONS=<list> -DAOT_OPTIONS=<list> -DASSEMBLY=<dll> -DOUTPUT=<object>
#   -DPYTHON=<python3> -DFIXUP=<scripts/aot_method_table_fixup.py>
#   -DASSEMBLER=<as> -DASSEMBLER_FLAGS=<list>
#   [-DMONO_PATH=<folder>]   where the assembly's own references are found
#   [-DCACHE_DIR=<folder>]   keep the object in this machine-wide cache
#
# Without CACHE_DIR the object is compiled into a temporary name beside OUTPUT and renamed, so an
# interrupted compile never leaves a partial OUTPUT that looks current.
#
# The compiler writes assembler text (`asmonly`), which scripts/aot_method_table_fixup.py corrects
# (the compiler counts the wrapper of every internal call as an extra method at the end of the
# method table although it compiles it into the internal call's own slot; left alone, the runtime
# would never look up as many of the assembly's last methods), and the assembler turns it into the
# object, as the compiler itself would.
#
# While the step runs, the empty file <OUTPUT>.compiling says so: ./play's progress line
# (scripts/quiet_build.py) names the assemblies whose file is there, and only those, since the build
# starts a step that is ready to run when it chooses, not in the order of its plan. A step that is
# stopped leaves its file behind, which the next build's line ignores (it is older than that build).
#
# With CACHE_DIR the object is looked up as <CACHE_DIR>/<name>-<key>.o, where the key hashes the
# full runtime version text (AOT code only loads into the exact runtime build that produced it), the
# options, the correction script and the assembly's content. A miss compiles into a private
# temporary folder inside the cache and renames the finished object into place: a file under the final name is always complete,
# and concurrent builds at worst compile the same object twice. OUTPUT is then hard-linked (copied
# across file systems) from the cache; when OUTPUT already holds the same key it is left untouched.

foreach(_v MONO ASSEMBLY OUTPUT AOT_OPTIONS PYTHON FIXUP ASSEMBLER)
  if(NOT DEFINED ${_v} OR "${${_v}}" STREQUAL "")
    message(FATAL_ERROR "QuarnAotCompile: ${_v} not set")
  endif()
endforeach()
if(NOT EXISTS ${ASSEMBLY})
  message(FATAL_ERROR "QuarnAotCompile: ${ASSEMBLY} does not exist")
endif()
get_filename_component(_name ${ASSEMBLY} NAME_WLE)
string(REPLACE ";" "," _aot_options "${AOT_OPTIONS}")
set(_running ${OUTPUT}.compiling)
file(TOUCH ${_running})

# Runs one step of a compile (the command in ARGN). On failure, or when `expect` names a file the
# step did not write, removes the temporary folder and stops with the step's output; sets _step_out.
function(_aot_step tmp what expect)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(NOT _rc EQUAL 0 OR (NOT expect STREQUAL "" AND NOT EXISTS ${expect}))
    file(REMOVE_RECURSE ${tmp})
    file(REMOVE ${_running})
    message(FATAL_ERROR "${what} of ${ASSEMBLY} failed (${_rc}):\n${_out}")
  endif()
  set(_step_out "${_out}" PARENT_SCOPE)
endfunction()

# Runs the compiler into a fresh folder under <parent>; sets _compiled to the finished object.
function(_aot_compile parent)
  # Unique per build tree and per run: builds of several trees may share the cache.
  string(RANDOM LENGTH 8 _rnd)
  string(SHA256 _who "${OUTPUT}")
  string(SUBSTRING ${_who} 0 8 _who)
  set(_tmp ${parent}/.tmp-${_name}-${_who}${_rnd})
  file(REMOVE_RECURSE ${_tmp})
  file(MAKE_DIRECTORY ${_tmp})
  set(_cmd ${MONO} ${MONO_OPTIONS}
           --aot=${_aot_options},asmonly,temp-path=${_tmp},outfile=${_tmp}/${_name}.s ${ASSEMBLY})
  if(DEFINED MONO_PATH)
    set(_cmd ${CMAKE_COMMAND} -E env MONO_PATH=${MONO_PATH} ${_cmd})
  endif()
  _aot_step(${_tmp} "AOT compilation" ${_tmp}/${_name}.s ${_cmd})
  _aot_step(${_tmp} "Correcting the AOT module" "" ${PYTHON} ${FIXUP} ${ASSEMBLY} ${_tmp}/${_name}.s)
  if(NOT _step_out STREQUAL "")
    string(STRIP "${_step_out}" _step_out)
    message(STATUS "${_step_out}")
  endif()
  _aot_step(${_tmp} "Assembling the AOT module" ${_tmp}/${_name}.o
            ${ASSEMBLER} ${ASSEMBLER_FLAGS} -o ${_tmp}/${_name}.o ${_tmp}/${_name}.s)
  file(REMOVE ${_tmp}/${_name}.s)
  set(_compiled ${_tmp}/${_name}.o PARENT_SCOPE)
  set(_compiled_tmp ${_tmp} PARENT_SCOPE)
endfunction()

if(NOT DEFINED CACHE_DIR OR CACHE_DIR STREQUAL "")
  get_filename_component(_out_dir ${OUTPUT} DIRECTORY)
  _aot_compile(${_out_dir})
  file(RENAME ${_compiled} ${OUTPUT})
  file(REMOVE_RECURSE ${_compiled_tmp})
  file(REMOVE ${_running})
  return()
endif()

execute_process(COMMAND ${MONO} --version
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _version ERROR_QUIET)
if(NOT _rc EQUAL 0)
  file(REMOVE ${_running})
  message(FATAL_ERROR "QuarnAotCompile: `${MONO} --version` failed")
endif()
file(SHA256 ${ASSEMBLY} _content)
file(SHA256 ${FIXUP} _fixup)
string(SHA256 _key "${_version}|${MONO_OPTIONS}|${AOT_OPTIONS}|${ASSEMBLER_FLAGS}|${_fixup}|${_content}")
string(SUBSTRING ${_key} 0 20 _key)
set(_cached ${CACHE_DIR}/${_name}-${_key}.o)
set(_stamp ${OUTPUT}.key)

if(EXISTS ${OUTPUT} AND EXISTS ${_stamp})
  file(READ ${_stamp} _have)
  if(_have STREQUAL _key)
    file(REMOVE ${_running})
    return()
  endif()
endif()

if(NOT EXISTS ${_cached})
  file(MAKE_DIRECTORY ${CACHE_DIR})
  # Folders left by interrupted compiles (a compile takes seconds; an hour-old folder is dead).
  file(GLOB _stale LIST_DIRECTORIES true ${CACHE_DIR}/.tmp-*)
  string(TIMESTAMP _now "%s")
  foreach(_s ${_stale})
    file(TIMESTAMP ${_s} _t "%s")
    if(_t AND _now GREATER _t)
      math(EXPR _age "${_now} - ${_t}")
      if(_age GREATER 3600)
        file(REMOVE_RECURSE ${_s})
      endif()
    endif()
  endforeach()
  message(STATUS "AOT-compiling ${_name} into ${_cached}")
  _aot_compile(${CACHE_DIR})
  file(RENAME ${_compiled} ${_cached})
  file(REMOVE_RECURSE ${_compiled_tmp})
endif()

# Publish into the build tree the same way: a temporary name, then a rename.
file(REMOVE ${OUTPUT}.tmp)
file(CREATE_LINK ${_cached} ${OUTPUT}.tmp COPY_ON_ERROR)
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
file(WRITE ${_stamp} ${_key})
file(REMOVE ${_running})
