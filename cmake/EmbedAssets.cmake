# Embeds the game's assets into the executable with the assembler's .incbin,
# so the build copies megabytes without CMake ever reading them.
# Every picture, font and piece of music in assets/, the one list of them:
# the browser's assets are prepared from what the executable embeds.
file(GLOB VOLTRANE_ASSETS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/assets" CONFIGURE_DEPENDS
     "${CMAKE_CURRENT_SOURCE_DIR}/assets/*.png" "${CMAKE_CURRENT_SOURCE_DIR}/assets/*.ogg"
     "${CMAKE_CURRENT_SOURCE_DIR}/assets/*.ttf")
set(_paths "")
foreach(name IN LISTS VOLTRANE_ASSETS)
    list(APPEND _paths "${CMAKE_CURRENT_SOURCE_DIR}/assets/${name}")
endforeach()

# Embedded beside them for the desktop rather than for the game: the window's
# icon, one size of the desktop icon that packaging/make_icon.py draws.
list(APPEND VOLTRANE_ASSETS window_icon.png)
list(APPEND _paths
     "${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/64x64/apps/io.github.voltrane.Voltrane.png")

set(_asm "    .section .rodata\n")
set(_deps "")
set(_index 0)
foreach(name IN LISTS VOLTRANE_ASSETS)
    list(GET _paths ${_index} path)
    list(APPEND _deps "${path}")
    string(APPEND _asm
        "    .global voltrane_asset_${_index}_begin\n"
        "    .global voltrane_asset_${_index}_end\n"
        "    .balign 16\n"
        "voltrane_asset_${_index}_begin:\n"
        "    .incbin \"${path}\"\n"
        "voltrane_asset_${_index}_end:\n"
        "    .byte 0\n")
    math(EXPR _index "${_index} + 1")
endforeach()
string(APPEND _asm "    .section .note.GNU-stack,\"\",@progbits\n")
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/embedded_assets.S" CONTENT "${_asm}")

set(_names "")
set(_table "")
set(_index 0)
foreach(name IN LISTS VOLTRANE_ASSETS)
    string(APPEND _names "extern \"C\" const unsigned char voltrane_asset_${_index}_begin[];\n"
                         "extern \"C\" const unsigned char voltrane_asset_${_index}_end[];\n")
    string(APPEND _table "    {\"${name}\", voltrane_asset_${_index}_begin, voltrane_asset_${_index}_end},\n")
    math(EXPR _index "${_index} + 1")
endforeach()
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/embedded_assets_table.inc"
     CONTENT "${_names}\nstatic const embedded_file embedded_files[] = {\n${_table}};\n")

set(VOLTRANE_ASSET_OBJECT "${CMAKE_CURRENT_BINARY_DIR}/embedded_assets.S")
set_source_files_properties("${VOLTRANE_ASSET_OBJECT}" PROPERTIES OBJECT_DEPENDS "${_deps}")
