# Writes the CTest entries of one managed test suite, one per test class (fixture) and mode, from
# the classes the built test assembly holds (ListFixtures.exe reads them by reflection, with the
# runner's rule for what a test is). Run by the build whenever the assembly changes, so a new
# fixture gets its entries without a configure.
#   -DMONO=mono -DLISTER=ListFixtures.exe -DMANAGED=<Data/Managed> -DASSEMBLY=<name>.dll -DSUITE=<suite>
#   -DRUNNER=<Namespace.Class:Method or empty> -DJIT_HOST=<quarn-scripttest> -DAOT_HOST=<quarn-scripttest-aot>
#   -DDATA=<Data folder> -DHOME=<folder for the homes> -DENVIRONMENT=<CTest ENVIRONMENT, ';' as '|'>
#   -DLOCK=<resource lock or empty> -DOUT=<file to write>
# Each entry runs the host with the filter "^<Fixture>." (only that class's tests) and a home of its
# own; "managed.<suite>.<Fixture>" is the JIT run, "managed.<suite>.<Fixture>.FullAot" the full-AOT one.
set(ENV{MONO_PATH} ${MANAGED})
execute_process(COMMAND ${MONO} ${LISTER} ${MANAGED}/${ASSEMBLY}
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "Listing the test classes of ${ASSEMBLY} failed (${_rc}):\n${_err}")
endif()
string(REGEX REPLACE "\n$" "" _out "${_out}")
string(REPLACE "\n" ";" _fixtures "${_out}")
string(REPLACE "|" ";" ENVIRONMENT "${ENVIRONMENT}")

set(_text "# Written by WriteFixtureTests.cmake from ${ASSEMBLY}; do not edit.\n")
set(_runner "")
if(RUNNER)
  set(_runner "--runner [==[${RUNNER}]==]")
endif()
foreach(_fixture IN LISTS _fixtures)
  if(NOT _fixture MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "${ASSEMBLY}: unexpected class name '${_fixture}'")
  endif()
  foreach(_mode jit aot)
    if(_mode STREQUAL "aot")
      set(_host ${AOT_HOST})
      set(_name managed.${SUITE}.${_fixture}.FullAot)
    else()
      set(_host ${JIT_HOST})
      set(_name managed.${SUITE}.${_fixture})
    endif()
    string(APPEND _text
           "add_test([==[${_name}]==] [==[${_host}]==] --data [==[${DATA}]==] --assembly ${ASSEMBLY} ${_runner}"
           " --home [==[${HOME}/${_mode}/${_fixture}]==] -- [==[^${_fixture}.]==])\n"
           "set_tests_properties([==[${_name}]==] PROPERTIES TIMEOUT 300 ENVIRONMENT [==[${ENVIRONMENT}]==]")
    if(LOCK)
      string(APPEND _text " RESOURCE_LOCK ${LOCK}")
    endif()
    string(APPEND _text ")\n")
  endforeach()
endforeach()
file(WRITE ${OUT}.new "${_text}")
file(RENAME ${OUT}.new ${OUT})
