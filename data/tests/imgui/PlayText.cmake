# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DINPUT=<script>
#       -DOUT=<frames folder> -DPYTHON=<python3> -DCHECK=<check_text_frames.py> -DEXPECT=<text>
#       -DMODE=<return|escape> -P PlayText.cmake
# Runs ./play headless (90 frames, every third written) with a tap on the text field, typed text
# and Return or Escape, and checks that "text: EXPECT" is the one text line logged and, on the
# frames (check_text_frames.py), when the typed text shows in the field.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
file(REMOVE_RECURSE ${OUT})
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 90 --input ${INPUT}
                        --frames-out ${OUT} --frame-every 3
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()
string(REGEX MATCHALL "(^|\n)text: [^\n]*\n" lines "${out}")
list(LENGTH lines count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one text line, logged ${count}: ${lines}")
endif()
if(NOT lines MATCHES "text: ${EXPECT}\n")
  message(FATAL_ERROR "expected \"text: ${EXPECT}\", logged ${lines}")
endif()
# The typed text is in the keyboard only: nothing else prints it.
string(REPLACE "text: ${EXPECT}" "" rest "${out}${err}")
if(rest MATCHES "HiQuarn|text Quarn")
  message(FATAL_ERROR "the typed text was printed elsewhere:\n${out}${err}")
endif()
execute_process(COMMAND ${PYTHON} ${CHECK} ${OUT} ${MODE} RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE err)
message("${report}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "frame check failed:\n${report}${err}")
endif()
