# Warnings everywhere; CI (CI=true) turns them into errors.
add_compile_options(-Wall -Wextra)
if("$ENV{CI}" STREQUAL "true")
  add_compile_options(-Werror)
  # g++ 12 reports -Wrestrict and -Wmaybe-uninitialized inside libstdc++'s own string code once it
  # inlines "literal" + std::string at -O2/-O3 (a known false alarm of that compiler). They stay
  # visible as warnings in optimised builds but cannot fail one; the Debug build keeps them as errors.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
     AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options(-Wno-error=restrict -Wno-error=maybe-uninitialized)
  endif()
endif()
