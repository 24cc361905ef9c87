# zul_embed_ui_params_test_data(TARGET target SYMBOL symbol): the product's
# shared description, compiled and embedded as the plug-in library embeds
# it, its factory bank and the default preset lists, so the instance's
# registries offer their presets (a cross build without the native zul-bankw
# goes without them), for
# a test executable that uses the UI parameters' test support.
function(zul_embed_ui_params_test_data)
  cmake_parse_arguments(ARG "" "TARGET;SYMBOL" "" ${ARGN})
  zul_compile_tree(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/SharedData.bin SOURCE ${CMAKE_SOURCE_DIR}/Gfx/SharedData.xml)
  zul_tool_program(bankw zul-bankw)
  set(factoryBank "")
  if(NOT (ZUL_USES_HOST_TOOLS AND NOT EXISTS ${bankw}))
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/FactoryROM.cbf
      COMMAND ${bankw} ${CMAKE_SOURCE_DIR}/Gfx/FactoryROM.xml ${CMAKE_CURRENT_BINARY_DIR}/FactoryROM.cbf
      DEPENDS ${bankw} ${CMAKE_SOURCE_DIR}/Gfx/FactoryROM.xml
      VERBATIM)
    set(factoryBank "FactoryROM.cbf" ${CMAKE_CURRENT_BINARY_DIR}/FactoryROM.cbf)
    zul_default_preset_lists(defaultPresetLists)
    list(APPEND factoryBank ${defaultPresetLists})
  endif()
  zul_embed_resources(TARGET ${ARG_TARGET} SYMBOL ${ARG_SYMBOL} RESOURCES
    SharedData.xml ${CMAKE_CURRENT_BINARY_DIR}/SharedData.bin ${factoryBank})
endfunction()
