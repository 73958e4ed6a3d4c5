# The Debug build, which the tests use, runs under AddressSanitizer and UndefinedBehaviorSanitizer.
# g++ leaves float-cast-overflow out of "undefined": a float from a file or a sentinel cast to an
# integer out of its range is undefined all the same, so it is named here, and the fuzz build takes
# the same list.
set(ZARVOK_UB_CHECKS "undefined,float-cast-overflow")
option(ZARVOK_SANITIZE "Build Debug with ASan and UBSan" ON)
if(ZARVOK_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-fsanitize=address,${ZARVOK_UB_CHECKS} -fno-omit-frame-pointer
                      -fno-sanitize-recover=${ZARVOK_UB_CHECKS})
  add_link_options(-fsanitize=address,${ZARVOK_UB_CHECKS})
endif()
