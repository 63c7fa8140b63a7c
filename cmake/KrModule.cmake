include("${CMAKE_CURRENT_LIST_DIR}/KrLayers.cmake")

# Unity builds: each library and test binary compiles its sources in batches,
# one translation unit per batch, so the headers every file includes (the
# standard library, GoogleTest, the layers below) are parsed once a batch
# instead of once a file; a clean build takes about a third of the time.
# Names with internal linkage (anonymous namespaces, file-local statics) must
# therefore be unique within a folder's library and within its test binary.
# A source that cannot share a batch sets SKIP_UNITY_BUILD_INCLUSION.
# -DKR_UNITY=OFF builds file by file (quicker after a one-file edit).
# A batch size of 0 puts a whole target in one batch, the default: with
# smaller batches some tests of engine, game/pieces, game/playing and
# game/frontend fail, as they depend on the order in which the batches link
# and register their tests.
option(KR_UNITY "Compile each target's sources in batches (unity build)" ON)
set(KR_UNITY_BATCH 0 CACHE STRING "Sources per unity batch of a library or program (0: all)")
set(KR_UNITY_TEST_BATCH 0 CACHE STRING "Sources per unity batch of a test binary (0: all)")

# kr_unity(<target> [TEST]): batches the target's sources when KR_UNITY is on.
# The SIMD kernels (*_sse2.cpp, *_avx2.cpp) stay translation units of their
# own: they switch the code generation target and name their kernels alike.
function(kr_unity target)
  if(NOT KR_UNITY)
    return()
  endif()
  set(size ${KR_UNITY_BATCH})
  if("TEST" IN_LIST ARGN)
    set(size ${KR_UNITY_TEST_BATCH})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                             UNITY_BUILD_BATCH_SIZE ${size})
  get_target_property(sources ${target} SOURCES)
  foreach(src IN LISTS sources)
    if(src MATCHES "_(sse2|avx2)\\.cpp$")
      set_source_files_properties("${src}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# kr_module(NAME <target> [DEPS <targets...>] [TEST_DEPS <targets...>])
#
# Builds the folder that calls it, sub-folders included, as one static library
# from every *.cpp in its tree, except the tests.  Tests are the *_test.cpp
# files anywhere in the tree plus anything under a testing/ sub-folder
# (fixtures and test doubles); they form the folder's one test binary,
# <target>_test, registered with CTest as one test.  A testing/<name>_main.cpp
# is a helper program <name> that the tests start (found in KR_HELPER_DIR).  Every test binary also links
# kr_test_support, which gives the run a throw-away registry file.  The repository root is the
# include root, so headers are included as "foundation/text/kr_string.h".
# A library may link only libraries of its own layer or lower ones
# (cmake/layers.txt).
#
# What the folder's tests cost, for CTest (see kr_add_test_binary): TEST_PARTS
# splits its test binary into that many CTest entries, TEST_PROCESSORS and
# TEST_TIMEOUT are each entry's processors and time limit.
function(kr_module)
  cmake_parse_arguments(KR "" "NAME;TEST_PARTS;TEST_PROCESSORS;TEST_TIMEOUT" "DEPS;TEST_DEPS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")

  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(lib_sources "")
  set(test_sources "")
  set(helper_sources "")
  foreach(src IN LISTS all_sources)
    file(RELATIVE_PATH rel "${dir}" "${src}")
    if(src IN_LIST KR_TEST_SUPPORT_SOURCES)
      # built once for every test binary (kr_test_support)
    elseif(rel MATCHES "(^|/)testing/[^/]*_main\\.cpp$")
      list(APPEND helper_sources "${src}")
    elseif(rel MATCHES "_test\\.cpp$" OR rel MATCHES "(^|/)testing/")
      list(APPEND test_sources "${src}")
    else()
      list(APPEND lib_sources "${src}")
    endif()
  endforeach()

  if(lib_sources)
    add_library(${KR_NAME} STATIC ${lib_sources})
    target_include_directories(${KR_NAME} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${KR_NAME} PUBLIC ${KR_DEPS})
    kr_unity(${KR_NAME})
  else()
    add_library(${KR_NAME} INTERFACE)
    target_include_directories(${KR_NAME} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${KR_NAME} INTERFACE ${KR_DEPS})
  endif()

  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${dir}")
  kr_layer_of(rank "${folder}")
  set_target_properties(${KR_NAME} PROPERTIES KR_LAYER_RANK ${rank} KR_LAYER_FOLDER "${folder}"
                                              KR_LAYER_DEPS "${KR_DEPS}")
  set_property(GLOBAL APPEND PROPERTY KR_MODULES ${KR_NAME})

  if(KR_TESTS AND test_sources)
    add_executable(${KR_NAME}_test ${test_sources})
    target_link_libraries(${KR_NAME}_test PRIVATE ${KR_NAME} ${KR_TEST_DEPS} kr_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    kr_unity(${KR_NAME}_test TEST)
    # Tests find their fixtures and helper programs through these.
    target_compile_definitions(${KR_NAME}_test PRIVATE
      KR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      KR_BINARY_DIR="${PROJECT_BINARY_DIR}"
      KR_HELPER_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    foreach(src IN LISTS helper_sources)
      get_filename_component(helper "${src}" NAME_WE)
      string(REGEX REPLACE "_main$" "" helper "${helper}")
      add_executable(${helper} "${src}")
      target_link_libraries(${helper} PRIVATE ${KR_NAME} ${KR_TEST_DEPS})
      add_dependencies(${KR_NAME}_test ${helper})
    endforeach()
    set(costs "")
    foreach(cost PARTS PROCESSORS TIMEOUT)
      if(KR_TEST_${cost})
        list(APPEND costs ${cost} ${KR_TEST_${cost}})
      endif()
    endforeach()
    kr_add_test_binary(${KR_NAME}_test ${costs})
  endif()
endfunction()

# kr_add_test_binary(<target> [PARTS <n>] [PROCESSORS <n>] [TIMEOUT <seconds>]):
# registers a GoogleTest binary as a CTest test that runs the whole binary in
# one process, headless.  GTEST_FILTER in the environment (scripts/test
# --filter) selects tests by name within it.
# A binary that runs long is split into PARTS entries, <target>.1 to
# <target>.<n>: each runs the same binary, and GoogleTest deals its tests out
# among the parts one by one in their order (its sharding), after the filter.
# A new test needs nothing: it joins its folder's binary and is dealt to a
# part.  PROCESSORS is how many processors an entry keeps busy (ctest -j
# counts them); TIMEOUT its time limit, set from its measured time with a wide
# margin (without one, the ctest command's --timeout holds).
function(kr_add_test_binary target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PARTS;PROCESSORS;TIMEOUT" "")
  set(environment "SDL_VIDEODRIVER=dummy" "SDL_AUDIODRIVER=dummy")
  if(NOT arg_PARTS OR arg_PARTS LESS 2)
    set(names ${target})
  else()
    set(names "")
    foreach(part RANGE 1 ${arg_PARTS})
      list(APPEND names ${target}.${part})
    endforeach()
  endif()
  set(part 0)
  foreach(name IN LISTS names)
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set(test_environment ${environment})
    if(arg_PARTS GREATER 1)
      list(APPEND test_environment "GTEST_TOTAL_SHARDS=${arg_PARTS}" "GTEST_SHARD_INDEX=${part}")
      math(EXPR part "${part} + 1")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${test_environment}")
    if(arg_PROCESSORS)
      set_tests_properties(${name} PROPERTIES PROCESSORS ${arg_PROCESSORS})
    endif()
    if(arg_TIMEOUT)
      set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    endif()
  endforeach()
endfunction()

# kr_optimise_in_debug(<files...>): the folder's sources whose pixel loops run
# over every picture at start-up (decoding, conversion) or over every frame
# (the drawing kernels) are compiled with
# optimisation in the Debug build too, so that the Debug program and the
# tests that start it are not held up by them.  Such a file compiles on its
# own, outside the unity batches; the other build types keep their flags.
function(kr_optimise_in_debug)
  foreach(src IN LISTS ARGN)
    set_source_files_properties("${src}" PROPERTIES COMPILE_OPTIONS "$<$<CONFIG:Debug>:-O2>")
  endforeach()
endfunction()
