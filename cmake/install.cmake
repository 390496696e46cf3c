# Installs the game as a desktop program in the XDG layout of the prefix:
#   bin/skyramp                                      the game (opens its window; --headless for none)
#   share/skyramp/gamedata/                          scenes, prefabs, levels, packs/ and keys/pack.pub
#   share/applications/skyramp.desktop              the menu entry
#   share/icons/hicolor/scalable/apps/skyramp.svg    its icon
# The installed game finds gamedata beside its bin folder (app/host/options.cpp, defaultContentRoot).
# The player's data ($XDG_DATA_HOME/skyramp) is made by the game at run time and is never installed,
# so an uninstall (cmake/uninstall.cmake) has nothing of it in its list.
include(GNUInstallDirs)
install(TARGETS skyramp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The generator's stamp files (.generated*) are build bookkeeping, not content.
# The folder content/CMakeLists.txt generates into, named here by its path: app/ is configured before
# content/, so on a first configure its cache variable is not set yet (and an empty one would install "/").
set(skyramp_gamedata ${CMAKE_BINARY_DIR}/gamedata)
install(DIRECTORY ${skyramp_gamedata}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/skyramp/gamedata
        PATTERN ".generated*" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/app/skyramp/skyramp.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/app/skyramp/skyramp.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
