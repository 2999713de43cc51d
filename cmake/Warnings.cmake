# Our own code is warning-clean with -Wall -Wextra; a target opts in with tavik_warnings().
function(tavik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Test code is compiled without optimisation or debug tables: the code under test keeps its
# build's flags, and the suites build several times faster (they dominate the build).
function(tavik_test_flags target)
  target_compile_options(${target} PRIVATE -O0 -g0)
endfunction()

# A platform framework: all sources of its folder, public headers reached as <Framework/Name.h>.
function(tavik_framework name)
  cmake_parse_arguments(FW "" "" "DEPS;PKGS;LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  # Shared, as on the device: one copy of each framework per process, seen by the host and the
  # libraries the substrate loads into it alike (one class registry, one run loop).
  add_library(${name} SHARED ${_sources})
  set_property(GLOBAL APPEND PROPERTY TAVIK_FRAMEWORKS ${name})
  target_include_directories(${name} PUBLIC ${TAVIK_PLATFORM_INCLUDE})
  target_link_libraries(${name} PUBLIC ${FW_DEPS} ${FW_LIBS})
  foreach(pkg ${FW_PKGS})
    string(MAKE_C_IDENTIFIER ${pkg} _id)
    pkg_check_modules(PC_${_id} REQUIRED IMPORTED_TARGET ${pkg})
    target_link_libraries(${name} PRIVATE PkgConfig::PC_${_id})
  endforeach()
  tavik_warnings(${name})
endfunction()

# One test executable per folder of tests/, every *Tests.cpp in it; each case is its own ctest entry.
function(tavik_test_folder name)
  cmake_parse_arguments(T "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${T_DEPS} TestSupport GTest::gtest GTest::gmock)
  tavik_test_flags(${name})
  tavik_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}" TIMEOUT 120)
  # Labelled suites (queue, capture) also run under ThreadSanitizer; this target builds just them.
  if(T_LABELS)
    if(NOT TARGET labelled_tests)
      add_custom_target(labelled_tests)
    endif()
    add_dependencies(labelled_tests ${name})
  endif()
endfunction()

# A test folder with subfolders: its own *Tests.cpp (if any) form <name>, and every subfolder with
# a CMakeLists.txt is added.
function(tavik_test_tree name)
  cmake_parse_arguments(T "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB _own CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_own)
    tavik_test_folder(${name} DEPS ${T_DEPS} LABELS "${T_LABELS}")
  endif()
  file(GLOB _dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${_dirs})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
