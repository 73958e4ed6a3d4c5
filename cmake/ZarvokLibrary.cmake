# One static library per subsystem folder. Sources are gathered from the folder, so adding a file
# needs no edit here; dependencies are named by the subsystem's own CMakeLists.txt.
#
#   zarvok_library(NAME zarvok_base DEPENDS zarvok_platform ZLIB::ZLIB)

# The sources of the current folder and below. Back ends and sub-libraries that live in nested
# folders with their own CMakeLists.txt are built by those files, not swept in here.
function(zarvok_folder_sources result patterns)
  set(globs "")
  foreach(pattern ${patterns})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
  file(GLOB_RECURSE nested_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${nested_lists})
    get_filename_component(nested_dir ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${nested_dir}/")
  endforeach()
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

function(zarvok_library)
  cmake_parse_arguments(ZL "" "NAME" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  zarvok_folder_sources(sources "*.cpp;*.c")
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

# Whether `target` links `wanted`, directly or through the libraries it links.
function(zarvok_links_library target wanted result)
  set(pending ${target})
  set(seen "")
  set(found FALSE)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    get_target_property(links ${current} LINK_LIBRARIES)
    get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link ${links} ${interface_links})
      if(link AND NOT link MATCHES "-NOTFOUND$")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test folder, its tests discovered by CTest.
#   zarvok_test(NAME base_tests DEPENDS zarvok_base)
function(zarvok_test)
  cmake_parse_arguments(ZT "" "NAME" "DEPENDS" ${ARGN})
  zarvok_folder_sources(sources "*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${ZT_NAME} ${sources})
  target_link_libraries(${ZT_NAME} PRIVATE ${ZT_DEPENDS} zarvok_test_support GTest::gtest GTest::gmock)
  # Test programs with the core library's log keep it in a folder of each process's own.
  zarvok_links_library(${ZT_NAME} zarvok_base has_log)
  if(has_log AND TARGET zarvok_test_program_log)
    target_sources(${ZT_NAME} PRIVATE $<TARGET_OBJECTS:zarvok_test_program_log>)
  endif()
  gtest_discover_tests(${ZT_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# Links the libraries a source names in a line "// links: zarvok_x zarvok_y" (benchmarks, fuzz targets).
function(zarvok_link_listed target source)
  file(STRINGS ${source} links_line REGEX "^// links:")
  if(links_line)
    string(REPLACE "// links:" "" links "${links_line}")
    separate_arguments(links)
    target_link_libraries(${target} PRIVATE ${links})
  endif()
endfunction()

# A test program that opens real windows through the SDL2 back end: CTest runs it whole on a virtual
# X display of its own (one display for all its tests: xvfb-run -a may race when started in
# parallel), with SDL's dummy audio driver and the folder's leak suppressions. Without xvfb-run the
# program is reported as skipped, not passed.
#   zarvok_window_test(NAME engine_sdl_tests DEPENDS zarvok_engine_app)
function(zarvok_window_test)
  # SCREEN: the virtual screen as Xvfb takes it (e.g. 800x600x24); 1024x768x24 when not given.
  cmake_parse_arguments(ZW "" "NAME;SCREEN" "DEPENDS" ${ARGN})
  if(NOT TARGET zarvok_platform_sdl)
    return()
  endif()
  if(NOT TARGET PkgConfig::SDL2)
    pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
  endif()
  zarvok_folder_sources(sources "*.cpp")
  add_executable(${ZW_NAME} ${sources})
  # The tests inject SDL's own events and read the windows' pixels, so they see SDL's headers.
  target_link_libraries(${ZW_NAME} PRIVATE ${ZW_DEPENDS} zarvok_platform_sdl PkgConfig::SDL2 zarvok_test_support
                        GTest::gtest GTest::gmock)
  zarvok_links_library(${ZW_NAME} zarvok_base has_log)
  if(has_log AND TARGET zarvok_test_program_log)
    target_sources(${ZW_NAME} PRIVATE $<TARGET_OBJECTS:zarvok_test_program_log>)
  endif()
  add_test(NAME ${ZW_NAME}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/platform/sdl/run_on_virtual_display.sh $<TARGET_FILE:${ZW_NAME}>)
  # The limit only catches a hang: a loaded machine may run a window program many times slower.
  set_tests_properties(${ZW_NAME} PROPERTIES
    SKIP_REGULAR_EXPRESSION "xvfb-run is not installed"
    TIMEOUT 900
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan_suppressions.txt;SDL_AUDIODRIVER=dummy")
  if(ZW_SCREEN)
    set_property(TEST ${ZW_NAME} APPEND PROPERTY ENVIRONMENT "ZARVOK_VIRTUAL_SCREEN=${ZW_SCREEN}")
  endif()
endfunction()
