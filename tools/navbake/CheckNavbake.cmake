# cmake -DNAVBAKE=<navbake> -DOUT=<file> -P CheckNavbake.cmake: bakes 8 x 8 cells in 2 x 2 tiles
# with one blocked cell and an off-mesh connection, then checks the tile-set header ("TESM" in
# file order, version 1, 4 tiles); bad arguments must end with 1.
file(REMOVE ${OUT})
execute_process(COMMAND ${NAVBAKE} ${OUT} --cells 8 8 --tile 4 --slope 0.1 0 --blocked 3 3
                        --offmesh 1.5 0.15 1.5 6.5 0.65 6.5 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "navbake ended with ${rc}")
endif()
file(READ ${OUT} head LIMIT 12 HEX)
if(NOT head STREQUAL "5445534d0100000004000000")
  message(FATAL_ERROR "unexpected tile-set header ${head}")
endif()
execute_process(COMMAND ${NAVBAKE} ${OUT} --cells 0 8 RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "navbake accepted 0 cells (${rc})")
endif()
