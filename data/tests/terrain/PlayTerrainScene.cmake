# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DOUT=<folder>
#       -DPYTHON=<python3> -DCHECK=<CheckTerrainScene.py> [-DNO_RENDER_TEXTURES=ON] -P PlayTerrainScene.cmake
# Runs the terrain test scene headless for 3 frames writing every frame's back buffer into OUT,
# checks that the terrain shaders were all found and the rays onto B's collider hit where they
# must, then reads the last frame's pixels back. NO_RENDER_TEXTURES: the player's device has no
# render-texture support (--no-render-textures), and the pixels are checked for that.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
set(player_args)
set(check_args)
if(NO_RENDER_TEXTURES)
  set(player_args --no-render-textures)
  set(check_args --no-render-textures)
endif()
file(REMOVE_RECURSE ${OUT})
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 3 --frames-out ${OUT} --frame-every 1
                        ${player_args}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${out}\n${err}")
endif()
string(FIND "${out}${err}" "Unable to find shaders used for the terrain engine" missing)
if(NOT missing EQUAL -1)
  message(FATAL_ERROR "the terrain shaders were not found:\n${out}\n${err}")
endif()
# The rays onto B's collider (TerrainRays.cs), exact to the float.
foreach(expected
        "TerrainRay x=37.75 z=5.25 y=30.75 slopeNormal=no collider=TerrainCollider on=Terrain B"
        "TerrainRay x=52 z=20 y=20 slopeNormal=yes collider=TerrainCollider on=Terrain B"
        "TerrainRay x=64 z=32 y=32 slopeNormal=yes collider=TerrainCollider on=Terrain B"
        "TerrainRay x=65 z=32 miss")
  string(FIND "${out}${err}" "${expected}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the log lacks \"${expected}\":\n${out}\n${err}")
  endif()
endforeach()
execute_process(COMMAND ${PYTHON} ${CHECK} ${OUT}/frame-000003.png ${check_args} RESULT_VARIABLE rc OUTPUT_VARIABLE checked
                ERROR_VARIABLE checkErr)
message("${checked}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the frame's pixels are not as expected:\n${checked}\n${checkErr}\n./play said:\n${out}\n${err}")
endif()
