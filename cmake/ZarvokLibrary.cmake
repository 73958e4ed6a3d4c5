# One static library per subsystem folder. Sources are gathered from the folder, so adding a file
# needs no edit here; dependencies are named by the subsystem's own CMakeLists.txt.
#
#   zarvok_library(NAME zarvok_base DEPENDS zarvok_platform [PKG zlib ...])
function(zarvok_library)
  cmake_parse_arguments(ZL "" "NAME" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # Back ends and sub-libraries that live in nested folders with their own CMakeLists.txt
  # are built by those files, not swept into this library.
  file(GLOB_RECURSE nested_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${nested_lists})
    get_filename_component(nested_dir ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${nested_dir}/")
  endforeach()
  if(NOT sources)
    # A subsystem whose first files are still headers only.
    add_library(${ZL_NAME} INTERFACE)
    target_include_directories(${ZL_NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${ZL_NAME} INTERFACE ${ZL_DEPENDS} ${ZL_PRIVATE_DEPENDS})
    return()
  endif()
  add_library(${ZL_NAME} STATIC ${sources})
  target_include_directories(${ZL_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${ZL_NAME} PUBLIC ${ZL_DEPENDS} PRIVATE ${ZL_PRIVATE_DEPENDS})
endfunction()

# One GoogleTest executable per test folder, its tests discovered by CTest.
#   zarvok_test(NAME base_tests DEPENDS zarvok_base)
function(zarvok_test)
  cmake_parse_arguments(ZT "" "NAME" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE nested_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${nested_lists})
    get_filename_component(nested_dir ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${nested_dir}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${ZT_NAME} ${sources})
  target_link_libraries(${ZT_NAME} PRIVATE ${ZT_DEPENDS} zarvok_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${ZT_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
