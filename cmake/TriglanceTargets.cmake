# triglance_library(NAME DEPS...): a static library of every .cpp in the
# calling folder. Adding a source file needs no edit here.
function(triglance_library name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    # Nothing written yet in this folder: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# triglance_test(NAME DEPS...): one GoogleTest program of every .cpp in the
# calling folder, registered with CTest test by test.
function(triglance_test name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    TRIGLANCE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TRIGLANCE_CORPUS_DIR="${PROJECT_SOURCE_DIR}/tests/data/stl"
    TRIGLANCE_BINARY="$<TARGET_FILE:triglance>")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TRIGLANCE_CONFIG=${CMAKE_BINARY_DIR}/test-config/${name}.conf")
endfunction()
