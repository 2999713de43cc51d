# The simulator as a user installs it: `cmake --install` into a fresh prefix, then the installed
# tavik-sim runs a Photos scenario from the installed scenarios, on the installed device image,
# with no file of the build tree in reach of its search paths.
#   BUILD  the build folder    PREFIX  an empty folder to install into
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --strip
  RESULT_VARIABLE _rc OUTPUT_QUIET)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${_rc})")
endif()
foreach(_file bin/tavik-sim lib/tavik/bin/MobileSlideshow lib/tavik/libUIKit.so
    share/tavik/device/Library/MobileSubstrate/DynamicLibraries/Tavik.dylib
    share/tavik/scenarios/demo.tavik share/applications/tavik.desktop)
  if(NOT EXISTS ${PREFIX}/${_file})
    message(FATAL_ERROR "the install lacks ${_file}")
  endif()
endforeach()
file(READ ${PREFIX}/share/applications/tavik.desktop _entry)
if(NOT _entry MATCHES "\nExec=tavik-sim --photos\n")
  message(FATAL_ERROR "the desktop entry does not start tavik-sim --photos:\n${_entry}")
endif()
execute_process(COMMAND ${PREFIX}/bin/tavik-sim --check ${PREFIX}/share/tavik/scenarios/launcher.tavik
  WORKING_DIRECTORY ${PREFIX} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "the installed tavik-sim failed the launcher scenario (${_rc}):\n${_out}${_err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
