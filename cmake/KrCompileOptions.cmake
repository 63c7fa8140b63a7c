# Compiler settings shared by every target of the program.

add_compile_options(-Wall -Wextra -Wno-unused-parameter -ffp-contract=off -fno-fast-math)

if(KR_WERROR)
  add_compile_options(-Werror)
endif()

if(KR_SANITIZE AND KR_TSAN)
  message(FATAL_ERROR "KR_SANITIZE and KR_TSAN cannot be combined")
endif()

if(KR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KR_FUZZ needs clang (scripts/fuzz sets it)")
  endif()
  if(KR_SANITIZE OR KR_TSAN)
    message(FATAL_ERROR "KR_FUZZ brings its own sanitizers")
  endif()
  # Coverage for libFuzzer in every library; the fuzz programs add the
  # fuzzer's own main (fuzz/CMakeLists.txt).
  add_compile_options(-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KR_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
