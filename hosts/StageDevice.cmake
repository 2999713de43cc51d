# Stages the device image: run as `cmake -P` at every build by the tavik-device-image target.
#   RESOURCES  the source resources/ folder     IMAGE     the device image folder to fill
#   ASSETGEN   the image generator              TAVIK_LIB the built extension library, or empty
#   EMOJI_TEST_DATA  the Unicode emoji test data the emoji catalogue is made from
#   PREFSART   the settings bundle's image generator   PREFS_LIB the built settings bundle library, or empty
# Files are copied only when their content changed, so an unchanged file keeps its time and the
# simulator refreshes a device only with what really is newer.
function(stage source destination)
  get_filename_component(_dir ${destination} DIRECTORY)
  file(MAKE_DIRECTORY ${_dir})
  file(COPY_FILE ${source} ${destination} ONLY_IF_DIFFERENT)
endfunction()

file(GLOB_RECURSE _files RELATIVE ${RESOURCES}/device ${RESOURCES}/device/*)
foreach(f ${_files})
  stage(${RESOURCES}/device/${f} ${IMAGE}/${f})
endforeach()

set(_substrate ${IMAGE}/Library/MobileSubstrate/DynamicLibraries)
stage(${RESOURCES}/Tavik.plist ${_substrate}/Tavik.plist)
if(TAVIK_LIB AND EXISTS ${TAVIK_LIB})
  stage(${TAVIK_LIB} ${_substrate}/Tavik.dylib)
endif()

# Generated images: drawn into a scratch folder, then staged like the rest.
set(_assets "${IMAGE}/var/LIY/Application Support/Tavik.bundle/Assets")
set(_scratch ${IMAGE}.generated)
file(MAKE_DIRECTORY ${_scratch})
# The generator is a build tool: in a sanitizer build the font libraries' process-long caches
# are not leaks worth failing the build for.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${ASSETGEN} ${_scratch} ${EMOJI_TEST_DATA} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "tavik-assetgen failed (${_rc})")
endif()
file(GLOB_RECURSE _generated RELATIVE ${_scratch} ${_scratch}/*)
foreach(f ${_generated})
  stage(${_scratch}/${f} "${_assets}/${f}")
endforeach()

# The settings bundle: its Info.plist and option rows come from device/, its library and its
# generated header images are added here.
set(_prefs_bundle "${IMAGE}/var/LIY/Quorvane/Preferences/TavikPrefs.bundle")
if(PREFS_LIB AND EXISTS ${PREFS_LIB})
  stage(${PREFS_LIB} "${_prefs_bundle}/TavikPrefs")
endif()
set(_prefs_scratch ${IMAGE}.prefs-generated)
execute_process(COMMAND ${PREFSART} ${_prefs_scratch} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "tavik-prefsart failed (${_rc})")
endif()
foreach(f hero.png icon.png)
  stage(${_prefs_scratch}/${f} "${_prefs_bundle}/Assets/Images/${f}")
endforeach()

file(MAKE_DIRECTORY "${IMAGE}/var/LIY/Quorvane/Preferences")
file(MAKE_DIRECTORY "${IMAGE}/var/mobile/Library/Preferences")
