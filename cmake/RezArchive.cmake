# Rez archives made at build time by the built `rez pack`.

# The folder tree of the game's own archive: the asset pipeline fills it (and touches the
# stamp when it has), app/ packs it into BRAKKEL.rez and links that into the program.
set(BRAKKEL_ASSET_TREE ${CMAKE_BINARY_DIR}/assets/tree)
set(BRAKKEL_ASSET_STAMP ${CMAKE_BINARY_DIR}/assets/tree.stamp)
# The built-in car pictures (NNNN_label.jp2): assets/ draws them (target picture_assets, which
# touches the stamp when it has), the picture database packs them into its starting file.
set(BRAKKEL_PICTURE_DIR ${CMAKE_BINARY_DIR}/assets/pictures)
set(BRAKKEL_PICTURE_STAMP ${CMAKE_BINARY_DIR}/assets/pictures.stamp)
# The starting picture database packed from them (tools/picdb), linked into the program.
set(BRAKKEL_PICTURE_DB ${CMAKE_BINARY_DIR}/assets/Brakkel.dat)

# brakkel_pack_archive(OUTPUT_FILE SOURCE_DIR [DEPENDS ...]): packs the tree SOURCE_DIR into
# OUTPUT_FILE. The tree's files are made by other build steps and not known when CMake runs:
# DEPENDS names the stamp files those steps touch (and the targets that make them), and the
# archive is packed again only when one of them, or the tool, changes. The tool rewrites the
# archive only when its bytes change, so an unchanged tree relinks nothing. Defines the target
# rez_pack_<OUTPUT_FILE's name without extension>; other targets can add_dependencies() on it.
function(brakkel_pack_archive output_file source_dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
  get_filename_component(stem ${output_file} NAME_WE)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/rez_pack_${stem}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND rez_tool pack ${source_dir} ${output_file}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    BYPRODUCTS ${output_file}
    DEPENDS rez_tool ${arg_DEPENDS}
    COMMENT "Packing ${source_dir} into ${output_file}"
    VERBATIM)
  add_custom_target(rez_pack_${stem} ALL DEPENDS ${stamp})
endfunction()
