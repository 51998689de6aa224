# Compiler flags shared by every target of both configurations.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -ffp-contract=off)

if(WIN32)
  # Shipping build: 32-bit, SSE arithmetic so float results match the native
  # build, C99 printf semantics, and a static runtime.
  add_compile_definitions(__USE_MINGW_ANSI_STDIO=1 WIN32_LEAN_AND_MEAN NOMINMAX)
  add_compile_options(-msse2 -mfpmath=sse)
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  if(TC_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()
