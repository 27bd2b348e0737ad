# What a host needs: the deliverables, the process's window system (a host creates its
# windows through it for HostNotify), the C headers, a pkg-config file per library, a CMake
# package and the example configuration. The NAL-NL2 library is the host's own to supply;
# the stand-in goes along only when asked.
include(CMakePackageConfigHelpers)

set(varnelo_libraries FitCore AidLink HostNotify DbSync PlatformWindow)
foreach(library IN LISTS varnelo_libraries)
  # libFitCore.so.1 is the soname; libFitCore.so, the name hosts load by, links to it.
  set_target_properties(${library} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endforeach()
foreach(library FitCore AidLink HostNotify DbSync)
  target_include_directories(${library} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()
# Window.h is included as "Platform/Window.h", as in the tree.
target_include_directories(PlatformWindow INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/varnelo>)

install(TARGETS ${varnelo_libraries} EXPORT VarneloTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY include/varnelo DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES Platform/Window.h Platform/Export.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/varnelo/Platform)
install(DIRECTORY conf/ DESTINATION ${CMAKE_INSTALL_DATADIR}/varnelo/conf)
if(VARNELO_INSTALL_STANDINS)
  install(TARGETS NalNl2Standin LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# CMake: find_package(Varnelo CONFIG) gives Varnelo::FitCore, Varnelo::AidLink, ...
set(varnelo_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Varnelo)
install(EXPORT VarneloTargets NAMESPACE Varnelo:: DESTINATION ${varnelo_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VarneloConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/VarneloConfig.cmake INSTALL_DESTINATION ${varnelo_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/VarneloConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/VarneloConfig.cmake ${CMAKE_BINARY_DIR}/package/VarneloConfigVersion.cmake
        DESTINATION ${varnelo_cmake_dir})

# pkg-config: varnelo-fitcore, varnelo-aidlink, ...; the files find the prefix from where
# they lie, so that an installed tree can move.
file(RELATIVE_PATH pc_prefix_from_pcfiledir /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" pc_prefix_from_pcfiledir "${pc_prefix_from_pcfiledir}")
set(pc_description_FitCore "Fitting curves, new fittings, target curves and the fitting assistant")
set(pc_description_AidLink "The link to the hearing aids through the dongle or a wired link")
set(pc_description_HostNotify "Link events delivered to the host's window")
set(pc_description_DbSync "Downloads a SQL script and runs it against the local database")
set(pc_description_PlatformWindow "The process's window system that HostNotify delivers to")
foreach(library IN LISTS varnelo_libraries)
  string(TOLOWER ${library} pc_name)
  set(pc_library ${library})
  set(pc_description "${pc_description_${library}}")
  set(pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
  if(library STREQUAL "PlatformWindow")
    set(pc_includedir "${pc_includedir}/varnelo")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/varnelo.pc.in ${CMAKE_BINARY_DIR}/package/varnelo-${pc_name}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/package/varnelo-${pc_name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
