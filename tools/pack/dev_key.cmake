# Makes the development key pair unless one is there (cmake -P, run by sr_build_pack). An existing key
# is kept, so packs signed with it stay valid; touching it keeps the build from re-running this.
if(EXISTS ${SECRET})
  file(TOUCH_NOCREATE ${SECRET})
else()
  execute_process(COMMAND ${TOOL} keygen --public ${PUBLIC} --secret ${SECRET} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "skyramp-pack keygen failed")
  endif()
endif()
