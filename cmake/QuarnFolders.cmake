# quarn_walk_folders(<root> <function>)
#   Calls <function>(<folder>) for <root> and then for each folder added below it, depth first in
#   the order add_subdirectory added them: the walk the build's checks and batches make over every
#   folder's targets.
function(quarn_walk_folders root function)
  cmake_language(CALL ${function} ${root})
  get_property(_subfolders DIRECTORY ${root} PROPERTY SUBDIRECTORIES)
  foreach(_subfolder ${_subfolders})
    quarn_walk_folders(${_subfolder} ${function})
  endforeach()
endfunction()
