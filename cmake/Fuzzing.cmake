# The fuzz build (-DZARVOK_FUZZ=ON, clang only): every library is instrumented for libFuzzer and runs
# under AddressSanitizer and UndefinedBehaviorSanitizer, where undefined behaviour stops the run so
# that libFuzzer keeps the input. The fuzz targets themselves are in fuzz/.
option(ZARVOK_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(ZARVOK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang: configure with CC=clang CXX=clang++ (scripts/fuzz does).")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,${ZARVOK_UB_CHECKS} -fno-sanitize-recover=${ZARVOK_UB_CHECKS}
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,${ZARVOK_UB_CHECKS})
endif()
