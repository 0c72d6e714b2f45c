# sonavex_library(name DEPS lib... PRIVATE_DEPS lib... TEST_DEPS lib...): the folder's sources
# (not *_test.cpp or *_fuzz.cpp) become one static library; its *_test.cpp files become the test
# binary <name>_tests, run shuffled. DEPS are seen by the library's users, PRIVATE_DEPS are the
# library's own (its users link them, their headers stay out of their reach).
function(sonavex_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS} sonavex_warnings)
  if(SONAVEX_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} platform_testing
                          GTest::gtest GTest::gmock GTest::gtest_main sonavex_warnings)
    add_test(NAME ${name}_tests COMMAND ${name}_tests --gtest_shuffle)
    set_tests_properties(${name}_tests PROPERTIES TIMEOUT 300)
  endif()
endfunction()
