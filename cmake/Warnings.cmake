# Warnings everywhere; CI (CI=true) turns them into errors, in every build type.
add_compile_options(-Wall -Wextra)
if("$ENV{CI}" STREQUAL "true")
  add_compile_options(-Werror)
endif()
