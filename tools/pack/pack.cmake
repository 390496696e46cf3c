# sr_build_pack(OUTPUT <file> SOURCES_DIR <dir> [NAME <pack name>] [PUBLIC_KEY_OUT <file>] [TARGET <name>])
#
# Builds the signed pack <file> from the prefab files of <dir> (every top-level *.json) at build time.
# The signing key is the cache variable SKYRAMP_PACK_SECRET_KEY (a key file made by
# `skyramp-pack keygen`) when set; otherwise a development key pair is made once in the build tree
# (<build>/pack-keys/), so no secret ever lives in the sources. The matching public key is written to
# PUBLIC_KEY_OUT (default: <build>/keys/pack.pub), which is what ships beside the game.
# Included by tools/pack/CMakeLists.txt; a folder configured earlier may include this file itself.
include_guard(GLOBAL)

set(SKYRAMP_PACK_SECRET_KEY "" CACHE FILEPATH "Secret key file that signs release packs; empty: a development key in the build tree")

function(sr_build_pack)
  cmake_parse_arguments(P "" "OUTPUT;SOURCES_DIR;NAME;PUBLIC_KEY_OUT;TARGET" "" ${ARGN})
  if(NOT P_OUTPUT OR NOT P_SOURCES_DIR)
    message(FATAL_ERROR "sr_build_pack needs OUTPUT and SOURCES_DIR")
  endif()
  if(NOT P_NAME)
    set(P_NAME prefabs_bundle)
  endif()
  if(NOT P_PUBLIC_KEY_OUT)
    set(P_PUBLIC_KEY_OUT ${CMAKE_BINARY_DIR}/keys/pack.pub)
  endif()
  if(NOT P_TARGET)
    get_filename_component(_stem ${P_OUTPUT} NAME_WE)
    set(P_TARGET pack_${_stem})
  endif()

  if(SKYRAMP_PACK_SECRET_KEY)
    set(_secret ${SKYRAMP_PACK_SECRET_KEY})
  else()
    set(_secret ${CMAKE_BINARY_DIR}/pack-keys/dev.sec)
    get_property(_made GLOBAL PROPERTY SR_DEV_PACK_KEY_RULE)
    if(NOT _made)
      # Made once per build tree; an existing key is kept, so packs built earlier stay valid.
      add_custom_command(
        OUTPUT ${_secret}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/pack-keys
        COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:skyramp-pack> -DSECRET=${_secret}
                -DPUBLIC=${CMAKE_BINARY_DIR}/pack-keys/dev.pub -P ${CMAKE_SOURCE_DIR}/tools/pack/dev_key.cmake
        DEPENDS skyramp-pack
        COMMENT "Making a development pack key pair in the build tree"
        VERBATIM)
      add_custom_target(sr_dev_pack_key DEPENDS ${_secret})
      set_property(GLOBAL PROPERTY SR_DEV_PACK_KEY_RULE TRUE)
    endif()
  endif()

  file(GLOB _inputs CONFIGURE_DEPENDS ${P_SOURCES_DIR}/*.json)
  add_custom_command(
    OUTPUT ${P_OUTPUT} ${P_PUBLIC_KEY_OUT}
    COMMAND skyramp-pack build --out ${P_OUTPUT} --key ${_secret} --manifest-name ${P_NAME} ${P_SOURCES_DIR}
    COMMAND skyramp-pack pubkey --secret ${_secret} --public ${P_PUBLIC_KEY_OUT}
    DEPENDS skyramp-pack ${_secret} ${_inputs}
    COMMENT "Building the signed pack ${P_NAME}"
    VERBATIM)
  add_custom_target(${P_TARGET} ALL DEPENDS ${P_OUTPUT} ${P_PUBLIC_KEY_OUT})
  if(TARGET sr_dev_pack_key AND NOT SKYRAMP_PACK_SECRET_KEY)
    add_dependencies(${P_TARGET} sr_dev_pack_key)
  endif()
endfunction()
