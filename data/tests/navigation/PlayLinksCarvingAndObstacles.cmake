# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -P PlayLinksCarvingAndObstacles.cmake
# Runs the navigation levels headless for 1760 frames (the walk level, then the off-mesh, carving
# and crowd obstacle levels, each loaded by the one before) and checks the lines their walkers log
# (OffMeshWalker.cs, CarvingWalker.cs, ObstacleWalker.cs).
include(${CMAKE_CURRENT_LIST_DIR}/../animation/PlayBundle.cmake)
play_bundle(1760 out)
# Off-mesh: the active link is crossed (standing exactly on its snapped end in one frame) and the
# agent ends exactly at its goal; deactivated, layer-1 and deactivated baked connections leave a
# partial path that ends at the near platform's edge point closest to the goal; a baked
# connection no component names is used.
expect_logged_lines(OffMeshActive "${out}" "OffMeshActive destination set=True"
    "OffMeshActive update 280: x=9.0000 z=1.0000 at goal=True stood on link end=True crossed=True")
expect_logged_lines(OffMeshPlainBaked "${out}" "OffMeshPlainBaked destination set=True"
    "OffMeshPlainBaked update 280: x=9.0000 z=17.0000 at goal=True stood on link end=True crossed=True")
foreach(lane "Deactivated;5" "LayerOne;9" "Baked;13")
  list(GET lane 0 name)
  list(GET lane 1 z)
  expect_logged_lines(OffMesh${name} "${out}" "OffMesh${name} destination set=True"
      "OffMesh${name} update 280: x=4.0000 z=${z}.0000 at goal=False stood on link end=False crossed=False")
endforeach()
# Carving: around the box, never inside it grown by the agent radius; after the box moved away at
# update 120 its tiles are reloaded uncarved, the agent re-plans across its former place and ends
# exactly at its goal.
expect_logged_lines(Carving "${out}" "Carving destination set=True"
    "Carving update 460: went around=True inside grown box=0 through its former place=True x=15.0000 z=2.0000 at goal=True remaining=0.0000")
# Crowd obstacle: passed, never closer than r + R - 0.05, ending exactly at the goal.
expect_logged_lines(Obstacle "${out}" "Obstacle destination set=True"
    "Obstacle update 340: kept away=True passed=True x=15.0000 z=3.0000 at goal=True")
