# kr_module(NAME <target> [DEPS <targets...>] [TEST_DEPS <targets...>])
#
# Builds the folder that calls it, sub-folders included, as one static library
# from every *.cpp in its tree, except the tests.  Tests are the *_test.cpp
# files anywhere in the tree plus anything under a testing/ sub-folder
# (fixtures and test doubles); they form the folder's one test binary,
# <target>_test, registered with CTest.  Every test binary also links
# kr_test_support, which gives the run a throw-away registry file.  The repository root is the
# include root, so headers are included as "foundation/text/kr_string.h".
function(kr_module)
  cmake_parse_arguments(KR "" "NAME" "DEPS;TEST_DEPS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")

  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(lib_sources "")
  set(test_sources "")
  foreach(src IN LISTS all_sources)
    file(RELATIVE_PATH rel "${dir}" "${src}")
    if(src IN_LIST KR_TEST_SUPPORT_SOURCES)
      # built once for every test binary (kr_test_support)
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
  else()
    add_library(${KR_NAME} INTERFACE)
    target_include_directories(${KR_NAME} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${KR_NAME} INTERFACE ${KR_DEPS})
  endif()

  if(KR_TESTS AND test_sources)
    add_executable(${KR_NAME}_test ${test_sources})
    target_link_libraries(${KR_NAME}_test PRIVATE ${KR_NAME} ${KR_TEST_DEPS} kr_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    # Tests find their fixtures and helper programs through these.
    target_compile_definitions(${KR_NAME}_test PRIVATE
      KR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      KR_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${KR_NAME}_test
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  endif()
endfunction()
