# The libraries of Sources/ and their order, bottom up. A library may use
# (declare in DEPS, and include from) only libraries below it here; the
# check that the test command runs (cmake/CheckLayers.cmake, the test
# "Layering") reads every #include of Sources/ against this list and the
# libraries' DEPS. A new library takes its place in this list.
set(ZUL_LIBRARY_ORDER
  # The audio side
  zul_platform zul_core
  zul_fftcore zul_kernels zul_fft zul_filters
  zul_audio
  zul_viz zul_processes zul_modules
  zul_interface zul_vizcollector zul_interface_client
  zul_wrapper
  # The editor
  zul_ui zul_graphics zul_skin zul_layout zul_resources zul_views zul_windows
  zul_uiparams zul_stateswitch zul_text
  zul_controls zul_buttons zul_selectors zul_values zul_knobs zul_rulers zul_meters zul_response zul_spectrum
  zul_scrollers zul_history zul_curveeditor zul_presets
  # Above both sides
  zul_vst zul_product
  # The plug-in library itself, which links every library above
  TavelEQ)

# zul_record_library(NAME name [DIRS folder...] [SOURCES file...] [DEPS target...])
# Notes what a library is made of for the layering check: the folders whose
# files it owns (absolute), files it owns in a folder of another library's,
# and what it declares it uses.
function(zul_record_library)
  cmake_parse_arguments(ARG "" "NAME" "DIRS;SOURCES;DEPS" ${ARGN})
  get_property(recorded GLOBAL PROPERTY ZUL_RECORDED_LIBRARIES)
  if(NOT ARG_NAME IN_LIST recorded)
    set_property(GLOBAL APPEND PROPERTY ZUL_RECORDED_LIBRARIES ${ARG_NAME})
  endif()
  set_property(GLOBAL PROPERTY ZUL_LIBRARY_DIRS_${ARG_NAME} ${ARG_DIRS})
  set_property(GLOBAL PROPERTY ZUL_LIBRARY_SOURCES_${ARG_NAME} ${ARG_SOURCES})
  set_property(GLOBAL PROPERTY ZUL_LIBRARY_DEPS_${ARG_NAME} ${ARG_DEPS})
endfunction()

# The libraries the plug-in library links: every recorded one, the highest
# first, as a single-pass linker wants them.
function(zul_product_libraries out)
  get_property(recorded GLOBAL PROPERTY ZUL_RECORDED_LIBRARIES)
  set(libraries ${ZUL_LIBRARY_ORDER})
  list(REVERSE libraries)
  list(REMOVE_ITEM libraries TavelEQ)
  set(present "")
  foreach(library ${libraries})
    if(library IN_LIST recorded)
      list(APPEND present ${library})
    endif()
  endforeach()
  set(${out} ${present} PARENT_SCOPE)
endfunction()

# Called once every unit of Sources/ is added: links the plug-in library
# (where this build makes it) and writes what the layering check reads.
function(zul_finish_libraries)
  zul_product_libraries(product_libraries)
  get_property(product_sources GLOBAL PROPERTY ZUL_PRODUCT_LIBRARY_SOURCES)
  zul_record_library(NAME TavelEQ SOURCES ${product_sources} DEPS ${product_libraries})
  if(TARGET TavelEQ)
    target_link_libraries(TavelEQ PRIVATE ${product_libraries})
  endif()
  set(manifest ${CMAKE_BINARY_DIR}/layers.cmake)
  set(text "set(ZUL_SOURCE_ROOT \"${ZUL_SOURCE_ROOT}\")\nset(ZUL_LIBRARY_ORDER ${ZUL_LIBRARY_ORDER})\n")
  get_property(recorded GLOBAL PROPERTY ZUL_RECORDED_LIBRARIES)
  string(APPEND text "set(ZUL_RECORDED_LIBRARIES ${recorded})\n")
  foreach(library ${recorded})
    foreach(kind DIRS SOURCES DEPS)
      get_property(values GLOBAL PROPERTY ZUL_LIBRARY_${kind}_${library})
      string(APPEND text "set(ZUL_LIBRARY_${kind}_${library} \"${values}\")\n")
    endforeach()
  endforeach()
  file(WRITE ${manifest} "${text}")
  if(ZUL_TESTS AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME Layering COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
  endif()
endfunction()
