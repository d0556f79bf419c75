# Build helpers shared by every target of ours: flags, sanitizers, embedded resources, tests.

# One place for the compile flags of our own targets.
function(skarvel_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(SKARVEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12 at -O3 reports overlapping copies inside std::string's own concatenation that cannot
    # happen; the warning stays, it just does not stop the build.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
  endif()
  if(SKARVEL_SANITIZE STREQUAL "address")
    # Undefined behaviour ends the test that meets it instead of printing and going on.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  elseif(SKARVEL_SANITIZE STREQUAL "fuzzer")
    # Coverage for the fuzzers (clang only); the fuzzers themselves link the fuzzer's main.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(SKARVEL_SANITIZE STREQUAL "thread")
    target_compile_options(${target} PRIVATE -fsanitize=thread)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "EXECUTABLE")
    # Libraries whose only job is to register classes and resources at load must stay linked.
    target_link_options(${target} PRIVATE -Wl,--no-as-needed)
  endif()
endfunction()

# Compiles files into the target as named resources found through FindResource-style lookups.
# skarvel_add_resources(target NAME1 file1 NAME2 file2 ...)
function(skarvel_add_resources target)
  set(args ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(deps)
  set(pairs)
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} name)
    list(GET args ${j} file)
    get_filename_component(abs ${file} ABSOLUTE)
    list(APPEND deps ${abs})
    list(APPEND pairs "${name}=${abs}")
  endforeach()
  string(REPLACE ";" "|" pairs_arg "${pairs}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DTARGET=${target} "-DPAIRS=${pairs_arg}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${deps} ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# One GoogleTest executable per library; labels are the library name plus the given kinds.
# GUI tests get a main that starts the application object offscreen first.
# skarvel_add_test(name [GUI] LABELS l1 l2 SOURCES a.cpp b.cpp LIBS x y)
function(skarvel_add_test name)
  cmake_parse_arguments(T "GUI" "" "LABELS;SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  skarvel_target(${name})
  if(T_GUI)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common/GuiTestMain.cpp)
    target_link_libraries(${name} PRIVATE platform_vcl)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # One CTest entry per executable: labels and environment apply to the whole of it.
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no WORKING_DIRECTORY ${SKARVEL_BIN_DIR})
  # A runtime folder of its own, so that named mappings (the single-instance guard) of test runs in
  # other build folders never meet this one's.
  set(runtime ${CMAKE_BINARY_DIR}/test-runtime/${name})
  file(MAKE_DIRECTORY ${runtime})
  file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SKARVEL_SIM_SPEED=fast;QT_SCALE_FACTOR=1;XDG_RUNTIME_DIR=${runtime};${T_ENV}"
    TIMEOUT 900)
endfunction()
