# One static library per source folder: every .cpp of the folder is part of it.
function(kel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  # The floors of the libraries, for the layer check.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  list(JOIN ARG_DEPS " " deps)
  set_property(GLOBAL APPEND PROPERTY KEL_LAYERS "${name} ${folder} ${deps}")
endfunction()

# Writes the library floors, one line per library: "name folder deps...".
function(kel_write_layers path)
  get_property(layers GLOBAL PROPERTY KEL_LAYERS)
  list(JOIN layers "\n" text)
  file(WRITE ${path} "${text}\n")
endfunction()

# One test program per tests/ folder. CTest runs the program, not each case:
# in SHARDS processes (GoogleTest's sharding, default 1), so a case pays no
# program start of its own. Every case of a file matching a pattern of ALONE
# (the whole-program runs, which take long) gets a CTest entry of its own, so
# those run side by side rather than one after another in a shard; the shards
# run every other case. COST orders the entries for CTest: long first.
# SAMPLE_TREE: the program's tests copy the sample tree CTest writes once
# (support/SampleTree.h, tests/CMakeLists.txt).
function(kel_test_folder name)
  cmake_parse_arguments(ARG "SAMPLE_TREE" "SHARDS;COST" "DEPS;ALONE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE kel_testsupport ${ARG_DEPS})
  kel_test_options(${name})
  # GoogleTest's header is the largest part of every test file's parse:
  # every test program uses the one precompiled header, made once.
  target_precompile_headers(${name} REUSE_FROM kel_test_pch)
  # Most of a test unit's code is the same templates (GoogleTest's, the
  # standard library's, the fixtures') instantiated again in every unit: a
  # test program is compiled as one unit, which makes its objects in about
  # 40 % less time than batches of 8 do. File-local names must then differ
  # between all files of a test folder.
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 0)
  kel_add_test_entries(${name} ${ARGN})
endfunction()

# The compile options of the test programs, which share one precompiled
# header and so must be compiled alike.
function(kel_test_options name)
  # GCC 12 at -O3 reports false out-of-bounds and overlapping copies inside std::string
  # once the precompiled header is used.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict>)
  endif()
  # Code generation is most of a test file's compile, so the tests' own code
  # is compiled unoptimised in both builds: the libraries they test are what
  # runs at -O1 (sanitizer build) and -O3 (optimised build).
  target_compile_options(${name} PRIVATE -O0)
  # The undefined-behaviour checks more than double an unoptimised test unit's
  # compile; they stay on in the libraries, which is where the tested code
  # lives. The address checks stay on in the tests too: they guard the stack
  # buffers the tests hand to the libraries.
  if(KEL_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# The CTest entries of a test program (see kel_test_folder).
function(kel_add_test_entries name)
  cmake_parse_arguments(ARG "SAMPLE_TREE" "SHARDS;COST" "DEPS;ALONE" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 1)
  endif()
  # A filter that matches no case fails the entry instead of passing empty.
  set(none "Running 0 tests")
  set(alone "")
  set(entries "")
  foreach(pattern ${ARG_ALONE})
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    foreach(file ${files})
      # A case added to the file re-runs CMake, so it gets its entry too.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
      file(STRINGS ${file} lines REGEX "^TEST(_F)?\\(")
      foreach(line ${lines})
        if(NOT line MATCHES "^TEST(_F)?\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\)")
          message(FATAL_ERROR "${file}: cannot read the case of \"${line}\"")
        endif()
        set(case ${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
        add_test(NAME ${name}.${case} COMMAND ${name} --gtest_filter=${case})
        set_tests_properties(${name}.${case} PROPERTIES TIMEOUT 300 COST 100 FAIL_REGULAR_EXPRESSION "${none}")
        list(APPEND alone ${case})
        list(APPEND entries ${name}.${case})
      endforeach()
    endforeach()
  endforeach()
  set(rest "")
  if(alone)
    list(JOIN alone ":" rest)
    set(rest --gtest_filter=-${rest})
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    if(ARG_SHARDS EQUAL 1)
      set(entry ${name})
    else()
      set(entry ${name}/${index})
    endif()
    add_test(NAME ${entry} COMMAND ${name} ${rest})
    set_tests_properties(${entry} PROPERTIES TIMEOUT 600 COST ${ARG_COST} FAIL_REGULAR_EXPRESSION "${none}"
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    list(APPEND entries ${entry})
  endforeach()
  if(ARG_SAMPLE_TREE)
    kel_use_sample_tree(${entries})
  endif()
endfunction()

# The entries wait for the sample tree CTest writes first, and find it
# through KEL_SAMPLE_TREE.
function(kel_use_sample_tree)
  set_property(TEST ${ARGN} APPEND PROPERTY FIXTURES_REQUIRED SampleTree)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "KEL_SAMPLE_TREE=${KEL_SAMPLE_TREE}")
endfunction()
