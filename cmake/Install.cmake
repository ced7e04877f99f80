# `cmake --install`: the game and its service in bin/, the desktop entry in
# share/applications/, the icon in share/icons/hicolor/<size>/apps/ (the XDG places where a
# Linux desktop finds them). The game needs nothing else beside it: its archive and starting
# pictures are linked in, and a player's files go to the data folder it decides at run time.
include(GNUInstallDirs)

install(TARGETS brakkel brakkel-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${BRAKKEL_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The entry names the installed program by its full path, made at install time so that a
# prefix given to `cmake --install --prefix` holds too.
set(BRAKKEL_DESKTOP_ENTRY ${CMAKE_BINARY_DIR}/assets/brakkel.desktop)
install(CODE "
  set(BRAKKEL_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/brakkel\")
  configure_file(\"${CMAKE_SOURCE_DIR}/assets/desktop/brakkel.desktop.in\" \"${BRAKKEL_DESKTOP_ENTRY}\" @ONLY)
")
install(FILES ${BRAKKEL_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
