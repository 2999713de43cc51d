# Installing the simulator with its device, and the Debian package (cpack -G DEB):
#   bin/tavik-sim                    the simulator
#   lib/tavik/                       the frameworks (private shared libraries)
#   lib/tavik/bin/                   the host apps
#   share/tavik/device/              the device image a fresh device is copied from
#   share/tavik/scenarios/           the scenarios (the demo of --photos)
#   share/applications/tavik.desktop
# tavik-sim finds the rest from its own location (hosts/sim/SimPaths.h); every library and
# program finds its libraries relative to itself, so the tree can live under any prefix.
set(TAVIK_INSTALL_LIB lib/tavik)

get_property(_frameworks GLOBAL PROPERTY TAVIK_FRAMEWORKS)
set_target_properties(${_frameworks} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${_frameworks} LIBRARY DESTINATION ${TAVIK_INSTALL_LIB})

set(_hosts PhotosHost SettingsHost SpringBoardHost DaemonHost)
set_target_properties(${_hosts} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
install(TARGETS ${_hosts} RUNTIME DESTINATION ${TAVIK_INSTALL_LIB}/bin)

set_target_properties(tavik-sim PROPERTIES INSTALL_RPATH "$ORIGIN/../${TAVIK_INSTALL_LIB}")
install(TARGETS tavik-sim RUNTIME DESTINATION bin)

install(DIRECTORY ${CMAKE_BINARY_DIR}/hosts/device/ DESTINATION share/tavik/device USE_SOURCE_PERMISSIONS)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/scenarios/ DESTINATION share/tavik/scenarios)
install(FILES ${PROJECT_SOURCE_DIR}/resources/install/tavik.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/install/tavik.png DESTINATION share/icons/hicolor/256x256/apps)

# The device image holds libraries built here (the extension, settings bundles). The device
# root gets a copy of them, so they cannot find the frameworks relative to themselves: the
# simulator puts lib/tavik on the apps' library path instead, and the build tree's search
# paths go.
# Stripped with the rest when the install strips (cmake --install --strip, the package).
install(CODE "set(TAVIK_STRIP \"${CMAKE_STRIP}\")")
install(CODE [[
  file(GLOB_RECURSE _files LIST_DIRECTORIES false "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/tavik/device/*")
  foreach(_file ${_files})
    file(READ "${_file}" _magic LIMIT 4 HEX)
    if(_magic STREQUAL "7f454c46")
      file(RPATH_REMOVE FILE "${_file}")
      if(CMAKE_INSTALL_DO_STRIP AND TAVIK_STRIP)
        execute_process(COMMAND "${TAVIK_STRIP}" --strip-unneeded "${_file}")
      endif()
    endif()
  endforeach()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavik)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_CONTACT "Tavik developers <dev@tavik.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tavik camera and editor for Photos, on a simulated phone")
set(CPACK_PACKAGE_DESCRIPTION "The Tavik extension for the Photos app and its settings bundle, with the simulator tavik-sim that runs the phone's apps headless or in a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/_CPack_Packages/Linux/DEB/tavik-0.1.0-Linux/usr/${TAVIK_INSTALL_LIB})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-dejavu-core, fonts-liberation2, fonts-noto-color-emoji, fonts-material-design-icons-iconfont")
include(CPack)
