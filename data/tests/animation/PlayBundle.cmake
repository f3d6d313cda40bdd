# include(PlayBundle.cmake): play_bundle(<frames> <output variable>) runs ./play (PLAY) without a
# display (headless, full-AOT) on the animation test bundle under BUILD_DIR for that many frames,
# prints what it logged and sets the variable to it; fails when ./play fails.
include(${CMAKE_CURRENT_LIST_DIR}/../ExpectLoggedLines.cmake)
function(play_bundle frames outvar)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          QUARN_BUILD_DIR=${BUILD_DIR} ${PLAY} --no-build --frames ${frames}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
  message("${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "./play ended with ${rc}:\n${err}")
  endif()
  set(${outvar} "${out}" PARENT_SCOPE)
endfunction()
