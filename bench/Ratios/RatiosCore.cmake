# The table's running of programs, reading of reports and its rows: the tests build it too.
if(NOT TARGET RatiosCore)
  add_library(RatiosCore STATIC
    ${CMAKE_CURRENT_LIST_DIR}/BenchmarkProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchmarkResults.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RatioRows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RatioTable.cpp)
  target_include_directories(RatiosCore PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  tavik_warnings(RatiosCore)
endif()
