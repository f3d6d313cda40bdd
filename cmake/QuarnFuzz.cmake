# The fuzz build (QUARN_FUZZ=ON, clang; ./test makes it in build-fuzz/).
#
# quarn_add_fuzz_target(<name> SOURCES <files>... CORPUS <dir> [DEPS <libraries>...] [SECONDS <n>])
#   A libFuzzer target for a reader of outside data, kept beside the reader
#   (<folder>/fuzz/<Reader>Fuzz.cpp, its seed corpus in <folder>/fuzz/corpus/<Reader>Fuzz/):
#     - executable <name> linked with -fsanitize=fuzzer and the libraries as whole archives
#       (quarn_link_whole_archive);
#     - the CTest test "fuzz.<name>" (label "fuzz", QuarnFuzzRun.sh): every input of the seed
#       corpus, then at least QUARN_FUZZ_SECONDS seconds of new inputs beyond it (SECONDS gives a
#       target more). What it finds goes to a scratch corpus in the build folder, never into the
#       source tree; a crash leaves its input beside it (crash-<hash>) and fails the test. A crash
#       found this way becomes a corpus file and a test. The targets are single processes:
#       ./test runs as many at once as the machine has cores.
#   Outside the fuzz build the call does nothing, so subsystem CMake files call it unconditionally.
#   <folder>/fuzz/ is not part of the subsystem's library (quarn_subsystem leaves it out).

set(QUARN_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz test runs beyond its seed corpus (at least 30)")
# A build folder configured when the default was lower is raised to the floor.
if(QUARN_FUZZ_SECONDS LESS 30)
  set(QUARN_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz test runs beyond its seed corpus (at least 30)" FORCE)
endif()
# A fixed seed: a run beyond the corpus explores the same inputs each time (as far as its seconds
# reach), so a test run repeats; fuzz by hand with another seed (or -DQUARN_FUZZ_SEED=0, a fresh
# one each run) to look further.
set(QUARN_FUZZ_SEED 1 CACHE STRING "libFuzzer seed of the fuzz tests (0: a new one each run)")

function(quarn_add_fuzz_target name)
  if(NOT QUARN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(QF "" "CORPUS;SECONDS" "SOURCES;DEPS" ${ARGN})
  if(NOT QF_SECONDS OR QF_SECONDS LESS QUARN_FUZZ_SECONDS)
    set(QF_SECONDS ${QUARN_FUZZ_SECONDS})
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

  set(_work ${CMAKE_CURRENT_BINARY_DIR}/${name}.fuzz)
  add_test(NAME fuzz.${name}
           COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/QuarnFuzzRun.sh $<TARGET_FILE:${name}> ${_work} ${QF_SECONDS} ${_corpus}
                   ${QUARN_FUZZ_SEED})
  # The corpus twice, the new inputs, and room for a loaded machine.
  math(EXPR _timeout "${QF_SECONDS} * 4 + 120")
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT ${_timeout})
endfunction()
