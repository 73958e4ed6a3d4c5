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
  # The sanitizers give every global and every checked spot a descriptor holding pointers; in a
  # position-independent program each one is a relocation the loader applies at every start
  # (millions in the larger test programs, most of a short test's run). Fixed-address programs
  # have them resolved by the linker once. Shared modules stay position-independent.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
