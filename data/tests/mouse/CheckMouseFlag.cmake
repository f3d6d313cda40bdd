# cmake -DDUMP=<quarn-dump> -DWITH=<main data with mouse scripts> -DWITHOUT=<main data without>
#       -P CheckMouseFlag.cmake
# The build settings of WITH say usesOnMouseEvents true, those of WITHOUT false.
cmake_minimum_required(VERSION 3.25)
foreach(_case WITH WITHOUT)
  execute_process(COMMAND ${DUMP} ${${_case}} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "quarn-dump ${${_case}} ended with ${rc}:\n${err}")
  endif()
  set(_want true)
  if(_case STREQUAL "WITHOUT")
    set(_want false)
  endif()
  if(NOT out MATCHES "usesOnMouseEvents \\(bool\\) = ${_want}")
    message(FATAL_ERROR "${${_case}}: usesOnMouseEvents is not ${_want}")
  endif()
endforeach()
