# Rez archives made at build time by the built `rez pack`.

# The folder tree of the game's own archive: the asset pipeline fills it, app/ packs it into
# BRAKKEL.rez and links that into the program.
set(BRAKKEL_ASSET_TREE ${CMAKE_BINARY_DIR}/assets/tree)

# brakkel_pack_archive(OUTPUT_FILE SOURCE_DIR [DEPENDS ...]): packs the tree SOURCE_DIR into
# OUTPUT_FILE. The tree is made by other build steps, so its files are not known when CMake
# runs: the step runs on every build, and the tool rewrites the archive only when its bytes
# change, so an unchanged tree relinks nothing. DEPENDS names files or targets to make first
# (the steps that fill the tree). Defines the target rez_pack_<OUTPUT_FILE's name without
# extension>; other targets can add_dependencies() on it.
function(brakkel_pack_archive output_file source_dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
  get_filename_component(stem ${output_file} NAME_WE)
  set(always ${CMAKE_CURRENT_BINARY_DIR}/rez_pack_${stem}.run)
  add_custom_command(OUTPUT ${always}
    COMMAND rez_tool pack ${source_dir} ${output_file}
    BYPRODUCTS ${output_file}
    DEPENDS rez_tool ${arg_DEPENDS}
    COMMENT "Packing ${source_dir} into ${output_file}"
    VERBATIM)
  set_source_files_properties(${always} PROPERTIES SYMBOLIC TRUE)
  add_custom_target(rez_pack_${stem} ALL DEPENDS ${always})
endfunction()
