# cmake -DBUILD=<build folder> -DWORK=<scratch folder> -DUNINSTALL=<cmake/uninstall.cmake> -P install_test.cmake
cmake_minimum_required(VERSION 3.25)
function(fail what)
  message(FATAL_ERROR "install test: ${what}")
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
# The player's data folder inside the prefix, as for an install into ~/.local: the uninstall must
# leave it alone even there.
set(xdg "${prefix}/share")
set(player "${xdg}/skyramp")
file(MAKE_DIRECTORY "${WORK}/home")

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}): ${err}")
endif()
set(manifest "${BUILD}/install_manifest.txt")

foreach(f bin/skyramp share/skyramp/gamedata/scenes share/skyramp/gamedata/Levels/Jungle/20.json
          share/skyramp/gamedata/packs/prefabs_bundle.srpack share/skyramp/gamedata/keys/pack.pub
          share/applications/skyramp.desktop share/icons/hicolor/scalable/apps/skyramp.svg)
  if(NOT EXISTS "${prefix}/${f}")
    fail("the install has no ${f}")
  endif()
endforeach()
file(STRINGS "${prefix}/share/applications/skyramp.desktop" entry)
foreach(line "Type=Application" "Exec=skyramp" "Icon=skyramp")
  if(NOT line IN_LIST entry)
    fail("the desktop entry has no line ${line}")
  endif()
endforeach()
find_program(validate desktop-file-validate)
if(validate)
  execute_process(COMMAND ${validate} "${prefix}/share/applications/skyramp.desktop" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("desktop-file-validate: ${out}${err}")
  endif()
endif()

# A plain start that marks the jungle's introduction film seen; then level 20, an installed track, and
# 25, a track of the signed pack (its key beside the content), each up to its objective panel (a pack
# track waits in wall-clock time for the pack, while headless frames race by: hence the long limit).
file(WRITE "${WORK}/first.jsonl" "{\"cmd\":\"setpref\",\"key\":\"Mode2CutScene\",\"int\":1}\n{\"cmd\":\"quit\"}\n")
file(WRITE "${WORK}/level.jsonl" "{\"cmd\":\"until\",\"path\":\"Canvas/ObjectivePanel\",\"timeout\":600}\n{\"cmd\":\"quit\"}\n")
foreach(level first 20 25)
  if(level STREQUAL "first")
    set(args --automation "${WORK}/first.jsonl")
  else()
    set(args --automation "${WORK}/level.jsonl" --set debug.mode=2 --set debug.level=${level})
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home XDG_DATA_HOME=${xdg} --unset=DISPLAY --unset=WAYLAND_DISPLAY
            "${prefix}/bin/skyramp" --headless ${args}
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0)
    fail("the installed game ended with ${rc} on level ${level}: ${err}")
  endif()
  if(NOT err MATCHES "content: ${prefix}/share/skyramp/gamedata")
    fail("the installed game did not read the installed content: ${err}")
  endif()
  string(REGEX MATCH "^[^\n]*" first "${out}")
  if(NOT first MATCHES "\"ok\":true")
    fail("level ${level} did not reach its objective panel: ${out}\n${err}")
  endif()
endforeach()
if(NOT EXISTS "${player}/prefs.db")
  fail("the installed game kept no store in ${player}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -P "${UNINSTALL}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("the uninstall failed: ${err}")
endif()
foreach(f bin/skyramp share/skyramp/gamedata share/applications/skyramp.desktop share/icons/hicolor/scalable/apps/skyramp.svg)
  if(EXISTS "${prefix}/${f}")
    fail("the uninstall left ${f}")
  endif()
endforeach()
if(NOT EXISTS "${player}/prefs.db")
  fail("the uninstall removed the player's data (${player}/prefs.db)")
endif()
file(REMOVE_RECURSE "${WORK}")
