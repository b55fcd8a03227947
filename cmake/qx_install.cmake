# What `make install` puts in place: the libraries with their SONAME links,
# the public headers, a CMake package (find_package(qx), one imported target
# qx::<name> per library, dependencies carried) and pkg-config files (qx.pc
# for the whole SDK, qx-<name>.pc for each library).
#
# The libraries go to a folder of their own, <libdir>/qx: names such as
# libblob.so or libenvo.so are too generic to sit in a shared lib folder
# beside other software's.  The dynamic loader does not search that folder,
# so the pkg-config files add it as a run path, the CMake package's
# imported targets name the files by full path (CMake adds the run path),
# and the libraries and the Python module find each other through $ORIGIN.
#
# qx_add_library registers each library through qx_install_library, so a new
# library needs nothing here; qx_install_package, called once after every
# library is added, writes the files that list them all.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QX_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/qx)
set(QX_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(QX_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qx)

# The install prefix as seen from the pkg-config folder, so that an installed
# tree can be moved or unpacked anywhere (pkg-config sets ${pcfiledir}).
function(qx_pc_prefix out)
  if(IS_ABSOLUTE "${QX_PKGCONFIG_DIR}")
    set(${out} "${CMAKE_INSTALL_PREFIX}" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "/" ";" parts "${QX_PKGCONFIG_DIR}")
  set(up "\${pcfiledir}")
  foreach(part IN LISTS parts)
    if(part)
      string(APPEND up "/..")
    endif()
  endforeach()
  set(${out} "${up}" PARENT_SCOPE)
endfunction()

# Writes and installs one pkg-config file.  requires: other qx-* modules.
function(qx_write_pc file name description requires libs)
  qx_pc_prefix(prefix)
  string(JOIN " " requires_text ${requires})
  file(WRITE ${CMAKE_BINARY_DIR}/pkgconfig/${file}
       "prefix=${prefix}\n"
       "libdir=\${prefix}/${QX_INSTALL_LIBDIR}\n"
       "includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\n"
       "\n"
       "Name: ${name}\n"
       "Description: ${description}\n"
       "Version: ${PROJECT_VERSION}\n"
       "Requires: ${requires_text}\n"
       "Libs: ${libs}\n"
       "Cflags: -I\${includedir}\n")
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${file} DESTINATION ${QX_PKGCONFIG_DIR})
endfunction()

# qx_install_library(name [public qx libraries it links...])
function(qx_install_library name)
  set(deps ${ARGN})
  # The same name the installed package gives it, for in-tree users such as
  # the host example.
  add_library(qx::${name} ALIAS ${name})
  # Installed libraries find each other beside themselves.
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${name} EXPORT qxTargets
          LIBRARY DESTINATION ${QX_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(TRANSFORM deps PREPEND "qx-")
  qx_write_pc(qx-${name}.pc qx-${name} "The ${name} library of the qx machine-vision SDK"
              "${deps}" "-L\${libdir} -Wl,-rpath,\${libdir} -l${name}")
  set_property(GLOBAL APPEND PROPERTY QX_LIBRARIES ${name})
endfunction()

# Headers, qx.pc and the CMake package; call after every library is added.
function(qx_install_package)
  get_property(libs GLOBAL PROPERTY QX_LIBRARIES)
  # What `make install` builds: the libraries and nothing else.
  add_custom_target(qx_libraries DEPENDS ${libs})
  install(DIRECTORY ${QX_INCLUDE_DIR}/qx DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
          FILES_MATCHING PATTERN "*.h")

  set(modules ${libs})
  list(TRANSFORM modules PREPEND "qx-")
  qx_write_pc(qx.pc qx "The qx machine-vision SDK, every library" "${modules}" "")

  install(EXPORT qxTargets NAMESPACE qx:: FILE qxTargets.cmake
          DESTINATION ${QX_CMAKE_PACKAGE_DIR})
  set(QX_PACKAGE_LIBRARIES ${libs})
  configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/qxConfig.cmake.in
                                ${CMAKE_BINARY_DIR}/package/qxConfig.cmake
                                INSTALL_DESTINATION ${QX_CMAKE_PACKAGE_DIR})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/qxConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/package/qxConfig.cmake
                ${CMAKE_BINARY_DIR}/package/qxConfigVersion.cmake
          DESTINATION ${QX_CMAKE_PACKAGE_DIR})
endfunction()
