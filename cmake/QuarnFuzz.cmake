# The fuzz build (QUARN_FUZZ=ON, clang; ./test makes it in build-fuzz/).
#
# quarn_add_fuzz_target(<name> SOURCES <files>... CORPUS <dir> [DEPS <libraries>...] [RUNS <n>] [FIXTURE])
#   A libFuzzer target for a reader of outside data, kept beside the reader
#   (<folder>/fuzz/<Reader>Fuzz.cpp, its seed corpus in <folder>/fuzz/corpus/<Reader>Fuzz/):
#     - executable <name> linked with -fsanitize=fuzzer and the libraries as whole archives
#       (quarn_link_whole_archive);
#     - the CTest test "fuzz.<name>" (label "fuzz", QuarnFuzzRun.sh): every input of the seed
#       corpus, then RUNS new inputs (QUARN_FUZZ_RUNS unless given) from the fixed seed
#       QUARN_FUZZ_SEED. The run ends by libFuzzer's own count, never by a clock or a signal, so
#       the same tree runs the same inputs whatever the machine's load: a test run repeats.
#       New inputs go to a scratch folder in the build folder, emptied at each run, never into the
#       source tree; a crash leaves its input beside it (<build>/<folder>/<name>.fuzz/crash-<hash>)
#       and fails the test. A crash found this way becomes a corpus file and a test. The test's
#       TIMEOUT and libFuzzer's per-input -timeout are hang guards only: far above what a sound run
#       takes on a loaded machine, the TIMEOUT above the -timeout so that libFuzzer reports a hang
#       (and keeps its input) first.
#     - FIXTURE: the executable only, with no test of its own (a target the gate's own checks run).
#   RUNS is chosen so that a target's new inputs take some 20 to 30 s on one core of the 15-core
#   development machine (its executions per second, measured one target at a time in build-fuzz,
#   times 25 s, rounded); the figure lives in the call. A target whose inputs grow much slower or
#   faster is measured again and its RUNS set anew. The targets are single processes: ./test runs
#   as many at once as the machine has cores. A target's own state must not differ between two
#   runs of one tree (threads, clocks, addresses that steer what it does); where it could, its call
#   says how that is kept fixed.
#   Outside the fuzz build the call does nothing, so subsystem CMake files call it unconditionally.
#   <folder>/fuzz/ is not part of the subsystem's library (quarn_subsystem leaves it out).
#   Exploring beyond the fixed runs is ./test --fuzz SECONDS (random seeds, corpora kept under
#   build-fuzz/fuzz-explore/), outside the gate.

set(QUARN_FUZZ_RUNS 10000 CACHE STRING "New inputs each fuzz test runs beyond its seed corpus, unless its call gives RUNS")
set(QUARN_FUZZ_SEED 1 CACHE STRING "libFuzzer seed of the fuzz tests (fixed, so that a test run repeats)")
# The targets whose entries checks.FuzzRunRepeats runs twice from empty scratch folders: one reader
# of plain bytes, and targets that keep state of their own (a scratch folder of files, a web
# stream decoded in steps, a network peer and its clock, the GL driver's rasteriser), whose runs
# repeat only while that state is kept fixed. Each runs on the fuzzing thread alone: a target
# whose process runs a thread of its own beside it (the managed readers', whose runtime keeps a
# collector's worker and a finalizer thread) can part on a loaded machine, and stays off. The
# first target's check is checks.FuzzRunRepeats, each other's checks.FuzzRunRepeats.<target>. The
# list belongs to the tree, not to a build folder's settings: a plain variable, so that a target
# added here is checked in a build folder configured before it was (a cached list would keep the
# folder's first value).
unset(QUARN_FUZZ_REPEAT_TARGETS CACHE)
set(QUARN_FUZZ_REPEAT_TARGETS SerializedFileFuzz HostUserDefaultsFuzz WebResponseFuzz MasterServerPacketFuzz
    ShaderTransferFuzz FontDataFuzz FontTransferFuzz WebStreamFuzz WebStreamDiskCacheFuzz MeshReadFuzz)

function(quarn_add_fuzz_target name)
  if(NOT QUARN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(QF "FIXTURE" "CORPUS;RUNS" "SOURCES;DEPS" ${ARGN})
  if(NOT QF_RUNS)
    set(QF_RUNS ${QUARN_FUZZ_RUNS})
  endif()
  if(NOT QF_SOURCES OR NOT QF_CORPUS)
    message(FATAL_ERROR "quarn_add_fuzz_target(${name}): SOURCES and CORPUS are required")
  endif()
  get_filename_component(_corpus ${QF_CORPUS} ABSOLUTE)
  add_executable(${name} ${QF_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(QF_DEPS)
    quarn_link_whole_archive(${name} ${QF_DEPS})
  endif()
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(quarn_fuzz_targets ${name})
  if(QF_FIXTURE)
    return()
  endif()

  set(_work ${CMAKE_CURRENT_BINARY_DIR}/${name}.fuzz)
  set(_run sh ${CMAKE_SOURCE_DIR}/cmake/QuarnFuzzRun.sh $<TARGET_FILE:${name}>)
  add_test(NAME fuzz.${name} COMMAND ${_run} ${_work} ${QF_RUNS} ${_corpus} ${QUARN_FUZZ_SEED})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 1200)
  # What ./test --fuzz explores: the executable and its seed corpus, one file a target.
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets/${name}.txt CONTENT "$<TARGET_FILE:${name}>\n${_corpus}\n")
  list(FIND QUARN_FUZZ_REPEAT_TARGETS ${name} _repeat)
  if(_repeat GREATER_EQUAL 0)
    set(_check checks.FuzzRunRepeats)
    if(_repeat GREATER 0)
      set(_check checks.FuzzRunRepeats.${name})
    endif()
    add_test(NAME ${_check}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/tests/fuzz_repeat_check.py ${_work}/repeat
                     ${_run} ${QF_RUNS} ${_corpus} ${QUARN_FUZZ_SEED})
    set_tests_properties(${_check} PROPERTIES LABELS fuzz TIMEOUT 2700)
  endif()
endfunction()
