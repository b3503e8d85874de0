# Resource bundles: resource sources (.rc) compiled by fdxrc (tools/rc) at build time into a
# static library that programs and tests link.
#
# fdx_resource_bundle(<target> SOURCES a.rc ... [DEPENDS file-or-target ...] [LIBRARY])
#   SOURCES  resource sources, relative to the current source folder.
#   DEPENDS  generated inputs the sources read (tables, binaries): targets, absolute paths, or
#            paths relative to ${PROJECT_BINARY_DIR}/generated. They are built first.
#   LIBRARY  marks the bundle as a library's: the program's own bundles are searched first.
# #include and resource file names are looked up beside the .rc file that names them, then in
# ${PROJECT_BINARY_DIR}/generated, then from the repository root. Headers and files read are
# tracked through a depfile, so changing one recompiles the bundle.
# Linking <target> registers its bundle at start-up: the library asks the linker to keep its
# registration function FdxRegisterBundle_<target> (see platform/win/kernel/resource.h).
function(fdx_resource_bundle target)
  cmake_parse_arguments(ARG "LIBRARY" "" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "fdx_resource_bundle(${target}): no SOURCES")
  endif()
  string(MAKE_C_IDENTIFIER "${target}" _id)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_bundle.cpp)
  set(_depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}_bundle.d)
  set(_srcs "")
  foreach(_s ${ARG_SOURCES})
    get_filename_component(_abs "${_s}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND _srcs ${_abs})
  endforeach()
  set(_deps "")
  foreach(_d ${ARG_DEPENDS})
    if(TARGET ${_d} OR IS_ABSOLUTE "${_d}")
      list(APPEND _deps ${_d})
    else()
      list(APPEND _deps ${PROJECT_BINARY_DIR}/generated/${_d})
    endif()
  endforeach()
  set(_library "")
  if(ARG_LIBRARY)
    set(_library --library)
  endif()
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/generated)
  add_custom_command(OUTPUT ${_out}
    COMMAND fdxrc -o ${_out} -n ${_id} ${_library} -d ${_depfile}
            -I ${PROJECT_BINARY_DIR}/generated -I ${PROJECT_SOURCE_DIR} ${_srcs}
    DEPENDS fdxrc ${_srcs} ${_deps}
    DEPFILE ${_depfile}
    COMMENT "Compiling resource bundle ${target}"
    VERBATIM)
  add_library(${target} STATIC ${_out})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${target} PRIVATE ${FDX_WARNINGS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC fdx_win_kernel)
  target_link_options(${target} INTERFACE "LINKER:--undefined=FdxRegisterBundle_${_id}")
endfunction()
