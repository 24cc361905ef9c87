# Build-time tools and the steps that use them.
#
# The tools (zul-treec, the object-tree compiler; zul-embed, the resource
# embedder; zul-assets, the skin's asset maker) are built by the native build only, into ${CMAKE_BINARY_DIR}/Tools/bin.
# A cross build cannot run what it compiles, so it runs the native build's
# tools instead: ZUL_HOST_TOOLS names that folder (the win64 and win32 presets
# point it at build/native/Tools/bin; scripts/build-all builds native first).
# The ThreadSanitizer build does the same: tools built there would run under
# the sanitizer, and the asset maker's librsvg threads, which it cannot see
# into, trip its reports.

set(ZUL_TOOLS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/Tools/bin)
set(ZUL_HOST_TOOLS "" CACHE PATH "Folder of the natively built build tools, used by cross builds and the tsan build")
if(CMAKE_CROSSCOMPILING OR ZUL_HOST_TOOLS)
  set(ZUL_USES_HOST_TOOLS ON)
else()
  set(ZUL_USES_HOST_TOOLS OFF)
endif()
set(ZUL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${ZUL_GENERATED_DIR})

# ZUL_TOOLS_AVAILABLE tells units whether the tools can run in this build: a
# native build made without Tools/ (ZUL_TOOLS off, the bench preset) has none. A
# cross build configured before the native tools exist leaves out the units
# that need them (they check ZUL_TOOLS_AVAILABLE) and configures again once
# the tools appear.
set(ZUL_TOOLS_AVAILABLE ON)
if(NOT ZUL_USES_HOST_TOOLS AND NOT ZUL_TOOLS)
  set(ZUL_TOOLS_AVAILABLE OFF)
elseif(ZUL_USES_HOST_TOOLS)
  if(NOT ZUL_HOST_TOOLS)
    message(FATAL_ERROR "A cross build needs ZUL_HOST_TOOLS: the Tools/bin folder of a native build")
  endif()
  if(NOT EXISTS ${ZUL_HOST_TOOLS}/zul-treec OR NOT EXISTS ${ZUL_HOST_TOOLS}/zul-embed
     OR NOT EXISTS ${ZUL_HOST_TOOLS}/zul-assets)
    set(ZUL_TOOLS_AVAILABLE OFF)
    message(WARNING "No build tools in ${ZUL_HOST_TOOLS} yet: build the native preset first. "
                    "Units that need them are left out until then.")
    set(watched ${ZUL_HOST_TOOLS})
    while(NOT EXISTS ${watched})
      get_filename_component(watched ${watched} DIRECTORY)
    endwhile()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${watched})
  endif()
endif()

# zul_tool_program(<var> <tool>): what to run for a tool, and what to depend on.
# Natively the tool's own target (CMake then builds it first); in a cross build
# and the tsan build the native build's executable.
function(zul_tool_program var tool)
  if(ZUL_USES_HOST_TOOLS)
    set(${var} ${ZUL_HOST_TOOLS}/${tool} PARENT_SCOPE)
  else()
    set(${var} ${tool} PARENT_SCOPE)
  endif()
endfunction()

# zul_add_tool(NAME <tool> SOURCES <files...> [LIBS <targets...>])
# A build-time tool; nothing is built where the native build's tools are used.
function(zul_add_tool)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(ZUL_USES_HOST_TOOLS)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS})
  zul_target_options(${ARG_NAME})
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZUL_TOOLS_OUTPUT_DIR})
endfunction()

# zul_compile_tree(OUTPUT <file> SOURCE <description.xml>)
# Compiles an object-tree description into its compiled form. The files a
# description includes live in the folder named after it (Gfx/UserInterface/
# for Gfx/UserInterface.xml), so a change to any of them compiles it again.
function(zul_compile_tree)
  cmake_parse_arguments(ARG "" "OUTPUT;SOURCE" "" ${ARGN})
  zul_tool_program(treec zul-treec)
  get_filename_component(folder ${ARG_SOURCE} DIRECTORY)
  get_filename_component(stem ${ARG_SOURCE} NAME_WE)
  file(GLOB_RECURSE included CONFIGURE_DEPENDS ${folder}/${stem}/*.xml)
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${treec} ${ARG_SOURCE} ${ARG_OUTPUT}
    DEPENDS ${treec} ${ARG_SOURCE} ${included}
    COMMENT "Compiling object tree ${ARG_SOURCE}"
    VERBATIM)
endfunction()

# zul_default_preset_lists(<var>)
# Writes the embedded default preset lists of the application-data stores
# from their readable forms in Gfx/ with zul-bankw, into the current binary
# folder, and sets <var> to their resource names and files for
# zul_embed_resources ("AppDataGlobal_<item>" for the global store,
# "AppDataLocal_<item>" for the product's own).
function(zul_default_preset_lists var)
  zul_tool_program(bankw zul-bankw)
  set(resources "")
  foreach(pair "AppDataLocal_dynmode-presets:DynModePresets" "AppDataGlobal_routing-presets:RoutingPresets"
          "AppDataGlobal_spectrum-presets:SpectrumPresets" "AppDataGlobal_eqareas-presets:EqAreasPresets")
    string(REPLACE ":" ";" parts ${pair})
    list(GET parts 0 resource)
    list(GET parts 1 source)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${resource}.alst
      COMMAND ${bankw} ${CMAKE_SOURCE_DIR}/Gfx/${source}.xml ${CMAKE_CURRENT_BINARY_DIR}/${resource}.alst
      DEPENDS ${bankw} ${CMAKE_SOURCE_DIR}/Gfx/${source}.xml
      COMMENT "Writing the default preset list ${resource}"
      VERBATIM)
    list(APPEND resources ${resource} ${CMAKE_CURRENT_BINARY_DIR}/${resource}.alst)
  endforeach()
  set(${var} ${resources} PARENT_SCOPE)
endfunction()

# The embedder's code that writes the tables' text, their #include lines among it.
set(ZUL_EMBEDDER_WRITER ${CMAKE_CURRENT_LIST_DIR}/../Tools/ResourceEmbedder/CResourceEmbedder.cpp)
cmake_path(NORMAL_PATH ZUL_EMBEDDER_WRITER)

# zul_embed_resources(TARGET <target> SYMBOL <name> RESOURCES <name> <file> [<name> <file>...])
# Generates ${ZUL_GENERATED_DIR}/<name>.cpp and <name>.h: the table
# `extern const zul::CEmbeddedResource <name>[]` of the files under the given
# resource names, ending with a null entry, and adds the source to the target.
# Hand the table to CResourceIndex::addTable at start-up.
function(zul_embed_resources)
  cmake_parse_arguments(ARG "" "TARGET;SYMBOL" "RESOURCES" ${ARGN})
  list(LENGTH ARG_RESOURCES count)
  math(EXPR odd "${count} % 2")
  if(count EQUAL 0 OR odd)
    message(FATAL_ERROR "zul_embed_resources: RESOURCES takes pairs of a resource name and a file")
  endif()
  set(files "")
  set(index 1)
  while(index LESS count)
    list(GET ARG_RESOURCES ${index} file)
    list(APPEND files ${file})
    math(EXPR index "${index} + 2")
  endwhile()
  zul_tool_program(embed zul-embed)
  set(source ${ZUL_GENERATED_DIR}/${ARG_SYMBOL}.cpp)
  add_custom_command(OUTPUT ${source} ${ZUL_GENERATED_DIR}/${ARG_SYMBOL}.h
    COMMAND ${embed} ${source} ${ARG_SYMBOL} ${ARG_RESOURCES}
    DEPENDS ${embed} ${files}
    COMMENT "Embedding resources as ${ARG_SYMBOL}"
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE ${source} ${ZUL_GENERATED_DIR}/${ARG_SYMBOL}.h)
  # The table is the target's code for the layering check: it includes the
  # core's resource type, and whoever includes its header uses the target.
  # Until the build writes it, the check reads its includes from the
  # embedder's code that writes them.
  set_property(GLOBAL APPEND PROPERTY ZUL_GENERATED_SOURCES_${ARG_TARGET} ${source} ${ZUL_GENERATED_DIR}/${ARG_SYMBOL}.h)
  foreach(file ${source} ${ZUL_GENERATED_DIR}/${ARG_SYMBOL}.h)
    set_property(GLOBAL PROPERTY ZUL_GENERATED_BY_${file} ${ZUL_EMBEDDER_WRITER})
  endforeach()
  # Every table names its file-local arrays alike, so two tables of one
  # target never share a unity batch; each is large enough to stand alone.
  set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# The libFuzzer build (scripts/fuzz): clang, every unit instrumented for
# coverage, and the fuzz/ targets. Warnings stay
# visible but are not errors here: this build hunts crashes, the gcc presets
# keep the warning policy.
option(ZUL_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)
if(ZUL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZUL_FUZZ needs clang (scripts/fuzz sets it up)")
  endif()
  function(zul_target_options target)
    _zul_target_options(${target} ${ARGN})
    target_compile_options(${target} PRIVATE -Wno-error)
  endfunction()
  # Libraries are named here before they are defined; CMake resolves the
  # names when it generates the build.
  add_subdirectory(${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_BINARY_DIR}/fuzz)
elseif(ZUL_TESTS AND NOT CMAKE_CROSSCOMPILING)
  # Elsewhere the targets are only named, never built, so that the layering
  # check knows what each of them links.
  add_subdirectory(${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_BINARY_DIR}/fuzz EXCLUDE_FROM_ALL)
endif()
