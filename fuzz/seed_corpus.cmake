# cmake -DSRC=<source root> -DCONTENT=<generated content folder> -DOUT=<corpus folder> -P seed_corpus.cmake
# Seeds the fuzz targets' corpus folders from the generated and hand-written content.
foreach(t scene settings pack lvl remote_config automation)
  set(dir ${OUT}/seeds-${t})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(GLOB hand ${SRC}/fuzz/seeds/${t}/*)
  if(hand)
    file(COPY ${hand} DESTINATION ${dir})
  endif()
endforeach()

# Scenes and prefabs: every generated scene and prefab (the level lists levels-N.json are not scenes).
file(GLOB_RECURSE scenes ${CONTENT}/scenes/*.json ${CONTENT}/Levels/*.json ${CONTENT}/Vehicles/*.json
     ${CONTENT}/Props/*.json ${SRC}/content/scenes/*.json)
set(i 0)
foreach(f ${scenes})
  get_filename_component(n ${f} NAME)
  file(COPY_FILE ${f} ${OUT}/seeds-scene/${i}-${n})
  math(EXPR i "${i} + 1")
endforeach()

file(GLOB packs ${CONTENT}/packs/*.srpack)
foreach(f ${packs})
  file(COPY ${f} DESTINATION ${OUT}/seeds-pack)
endforeach()

file(GLOB lvls ${SRC}/content/levels/*.lvl)
foreach(f ${lvls})
  file(COPY ${f} DESTINATION ${OUT}/seeds-lvl)
endforeach()

# Automation: one seed per line of the hand-written play script.
file(STRINGS ${SRC}/content/scenes/demo-play.jsonl lines)
set(i 0)
foreach(l ${lines})
  file(WRITE ${OUT}/seeds-automation/line-${i}.json "${l}")
  math(EXPR i "${i} + 1")
endforeach()
