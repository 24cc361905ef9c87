# The libraries of Sources/ and their order, bottom up. A library may use
# (declare in DEPS, and include from) only libraries below it here; the
# check that the test command runs (cmake/CheckLayers.cmake, the test
# "Layering") reads every #include of Sources/ against this list and the
# libraries' DEPS, and every #include of Tools/, Tests/, bench/ and fuzz/
# against what its program links. A new library takes its place in this list.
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
# and what it declares it uses. The manifest adds the files generated for it
# (zul_embed_resources).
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
# (where this build makes it) and, once every unit of the build is added,
# writes what the layering check reads.
function(zul_finish_libraries)
  zul_product_libraries(product_libraries)
  get_property(product_sources GLOBAL PROPERTY ZUL_PRODUCT_LIBRARY_SOURCES)
  zul_record_library(NAME TavelEQ SOURCES ${product_sources} DEPS ${product_libraries})
  if(TARGET TavelEQ)
    target_link_libraries(TavelEQ PRIVATE ${product_libraries})
  endif()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zul_write_layers_manifest)
endfunction()

# zul_unit_targets(<var> <folder>): the targets of a folder and the folders below it.
function(zul_unit_targets var folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    zul_unit_targets(more ${subfolder})
    list(APPEND targets ${more})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()

# zul_under_source(<var> <items...>): the items that are paths in the source tree.
function(zul_under_source var)
  set(kept "")
  foreach(item ${ARGN})
    if(item MATCHES "^${CMAKE_SOURCE_DIR}/")
      list(APPEND kept ${item})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# The manifest of the layering check: the product's libraries (their folders
# and DEPS) and every other target of the source tree, the programs and the
# test support libraries of Tools/, Tests/, bench/ and fuzz/ (their folder,
# sources, include folders and what they link).
function(zul_write_layers_manifest)
  set(manifest ${CMAKE_BINARY_DIR}/layers.cmake)
  set(text "set(ZUL_SOURCE_ROOT \"${ZUL_SOURCE_ROOT}\")\nset(ZUL_LIBRARY_ORDER ${ZUL_LIBRARY_ORDER})\n")
  # The plug-in library links every library, used or not.
  string(APPEND text "set(ZUL_GENERATED_DIR \"${ZUL_GENERATED_DIR}\")\nset(ZUL_UNCHECKED_DEPS TavelEQ)\n")
  get_property(recorded GLOBAL PROPERTY ZUL_RECORDED_LIBRARIES)
  string(APPEND text "set(ZUL_RECORDED_LIBRARIES ${recorded})\n")
  foreach(library ${recorded})
    get_property(generated GLOBAL PROPERTY ZUL_GENERATED_SOURCES_${library})
    set_property(GLOBAL APPEND PROPERTY ZUL_LIBRARY_SOURCES_${library} ${generated})
    foreach(file ${generated})
      get_property(generator GLOBAL PROPERTY ZUL_GENERATED_BY_${file})
      string(APPEND text "set(\"ZUL_GENERATED_BY_${file}\" \"${generator}\")\n")
    endforeach()
    foreach(kind DIRS SOURCES DEPS)
      get_property(values GLOBAL PROPERTY ZUL_LIBRARY_${kind}_${library})
      string(APPEND text "set(ZUL_LIBRARY_${kind}_${library} \"${values}\")\n")
    endforeach()
  endforeach()
  zul_unit_targets(targets ${CMAKE_SOURCE_DIR})
  set(programs "")
  set(code_folders "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(folder ${target} SOURCE_DIR)
    if(NOT type MATCHES "EXECUTABLE|LIBRARY" OR type STREQUAL "INTERFACE_LIBRARY" OR target IN_LIST recorded
       OR NOT folder MATCHES "^${CMAKE_SOURCE_DIR}/")
      continue()
    endif()
    list(APPEND programs ${target})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${folder})
    string(REGEX REPLACE "/.*" "" root "${relative}")
    list(APPEND code_folders ${CMAKE_SOURCE_DIR}/${root})
    get_target_property(sources ${target} SOURCES)
    set(absolute "")
    foreach(source ${sources})
      get_filename_component(source "${source}" ABSOLUTE BASE_DIR ${folder})
      list(APPEND absolute ${source})
    endforeach()
    zul_under_source(absolute ${absolute})
    get_target_property(includes ${target} INCLUDE_DIRECTORIES)
    zul_under_source(includes ${includes})
    set(links "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(items ${target} ${property})
      foreach(item ${items})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(TARGET ${item})
          list(APPEND links ${item})
        endif()
      endforeach()
    endforeach()
    string(APPEND text "set(ZUL_PROGRAM_DIR_${target} \"${folder}\")\n"
                       "set(ZUL_PROGRAM_TYPE_${target} ${type})\n"
                       "set(ZUL_PROGRAM_SOURCES_${target} \"${absolute}\")\n"
                       "set(ZUL_PROGRAM_INCLUDES_${target} \"${includes}\")\n"
                       "set(ZUL_PROGRAM_LINKS_${target} \"${links}\")\n")
  endforeach()
  list(REMOVE_DUPLICATES code_folders)
  list(REMOVE_ITEM code_folders ${ZUL_SOURCE_ROOT})
  string(APPEND text "set(ZUL_PROGRAMS ${programs})\nset(ZUL_CODE_FOLDERS \"${code_folders}\")\n")
  file(WRITE ${manifest} "${text}")
  if(ZUL_TESTS AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME Layering COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
  endif()
endfunction()
