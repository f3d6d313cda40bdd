# cmake -DBUILD_DIR=<build folder> -DTARGET=<target> -DVARIABLE=<name> -P QuarnPlantedWarning.cmake
#
# Builds TARGET, whose source holds one unused variable named VARIABLE, and passes only when the
# build fails with that variable's unused-variable diagnostic reported as an error (g++:
# "error: unused variable 'x' [-Werror=unused-variable]", clang: "error: unused variable 'x'
# [-Werror,-Wunused-variable]"). A build that succeeds, or fails for another reason, fails here.
foreach(_arg BUILD_DIR TARGET VARIABLE)
  if(NOT DEFINED ${_arg})
    message(FATAL_ERROR "QuarnPlantedWarning: -D${_arg}=... is required")
  endif()
endforeach()
# Compiled afresh each run: an object left from a build without -Werror would make the build
# succeed without compiling.
file(GLOB_RECURSE _objects ${BUILD_DIR}/CMakeFiles/${TARGET}.dir/*.o)
if(_objects)
  file(REMOVE ${_objects})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
if(_result EQUAL 0)
  message(FATAL_ERROR "The planted warning did not fail the build of ${TARGET}: warnings are not errors.\n${_output}")
endif()
if(NOT _output MATCHES "error: unused variable [^\n]*${VARIABLE}[^\n]*-Werror[=,]-?W?unused-variable")
  message(FATAL_ERROR "The build of ${TARGET} failed, but not with the planted unused-variable error:\n${_output}")
endif()
message(STATUS "The planted warning failed the build, as it should:\n${_output}")
