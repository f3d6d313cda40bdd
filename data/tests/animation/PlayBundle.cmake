# include(PlayBundle.cmake): play_bundle(<frames> <output variable>) runs ./play (PLAY) without a
# display (headless, full-AOT) on the animation test bundle under BUILD_DIR for that many frames,
# prints what it logged and sets the variable to it; fails when ./play fails.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../ExpectLoggedLines.cmake)
function(play_bundle frames outvar)
  quarn_headless_env(${BUILD_DIR})
  execute_process(COMMAND ${PLAY} --no-build --frames ${frames}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
  message("${out}")
  if(NOT rc EQUAL 0)
    quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
    message(FATAL_ERROR "./play failed: ${told}:\n${err}")
  endif()
  set(${outvar} "${out}" PARENT_SCOPE)
endfunction()
