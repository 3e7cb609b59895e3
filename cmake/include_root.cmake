# Per-library include roots, so the build itself keeps the layering one-way.
#
# Sources spell their includes from the project root ("yaml/tree.h"). Handing
# every target that root would let svg/ include yaml/ unnoticed; instead each
# library gets a root of its own in the build folder that holds one entry, a
# link to its own folder. A target then sees the folders of the libraries it
# links and no others, and an include across the layering fails to compile.
function(tolvane_include_root target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
