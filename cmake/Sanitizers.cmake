# The Debug build, which the tests use, runs under AddressSanitizer and UndefinedBehaviorSanitizer.
option(ZARVOK_SANITIZE "Build Debug with ASan and UBSan" ON)
if(ZARVOK_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
