# quarn_subsystem(<name> [DEPS <targets>...] [EXCLUDE <folders>...])
#
# Declares the subsystem living in the current source folder:
#   - static library quarn_<name> from every *.cpp below the folder, except those in tests/ and
#     fuzz/ folders and in folders with a CMakeLists.txt of their own (subfolders such as math/ or
#     serialize/ are part of the same library), in jumbo batches with QUARN_UNITY
#     (cmake/QuarnUnity.cmake);
#   - when tests/*.cpp exist below the folder, a GoogleTest executable <name>_tests, each test registered
#     with CTest as "<name>.<Suite>.<Test>" so every test runs in a process of its own
#     (the engine keeps process-wide state: memory manager, registries, logs), and once more
#     whole as "<name>.AllTestsInOneProcess"; linked with
#     quarn_test_support (a failed QUARN_ASSERT fails the running test). In the sanitizer build
#     (QUARN_FUZZ, build-fuzz/) the executable is registered once, whole, as "sanitize.<name>"
#     (quarn_add_sanitized_test).
#
# quarn_add_sanitized_test(<executable>)
#   In the sanitizer build: the CTest test "sanitize.<name>" (label "sanitize") running the whole
#   GoogleTest executable <name>_tests under AddressSanitizer and UndefinedBehaviorSanitizer with
#   leak detection on; leaks inside outside libraries are suppressed by
#   cmake/QuarnLeakSuppressions.txt, which says whose each one is. Any sanitizer report fails the
#   test: the sanitizers exit with 1 (leaks at exit included), UndefinedBehaviorSanitizer halts at
#   the first report. Registered for the target quarn_sanitized_tests, which builds them all.
# Sources are globbed so that adding a file needs no edit here. EXCLUDE names subfolders (relative to
# the current one) that belong to other targets and are left out of both globs.
function(quarn_subsystem name)
  cmake_parse_arguments(QS "" "" "DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A folder below with a CMakeLists.txt of its own is another target's (platform/app below
  # platform/host, for example): its files are not this subsystem's.
  file(GLOB_RECURSE _nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(_nested_dirs "")
  foreach(_n ${_nested})
    get_filename_component(_d ${_n} DIRECTORY)
    file(RELATIVE_PATH _d ${CMAKE_CURRENT_SOURCE_DIR} ${_d})
    list(APPEND _nested_dirs ${_d})
  endforeach()
  set(_srcs "")
  set(_tests "")
  foreach(_f ${_all})
    file(RELATIVE_PATH _rel ${CMAKE_CURRENT_SOURCE_DIR} ${_f})
    set(_foreign FALSE)
    foreach(_d ${_nested_dirs} ${QS_EXCLUDE})
      string(FIND "${_rel}" "${_d}/" _at)
      if(_at EQUAL 0)
        set(_foreign TRUE)
      endif()
    endforeach()
    if(_foreign)
      continue()
    endif()
    if(_rel MATCHES "(^|/)fuzz/")
      continue()  # fuzz targets: quarn_add_fuzz_target (QuarnFuzz.cmake)
    elseif(_rel MATCHES "(^|/)tests/")
      list(APPEND _tests ${_f})
    else()
      list(APPEND _srcs ${_f})
    endif()
  endforeach()
  set(_lib quarn_${name})
  add_library(${_lib} STATIC ${_srcs})
  quarn_unity(${_lib})
  target_include_directories(${_lib} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${_lib} PUBLIC ${QS_DEPS} Threads::Threads)

  if(_tests)
    add_executable(${name}_tests ${_tests})
    quarn_link_whole_archive(${name}_tests ${_lib} ${QS_DEPS}
                             THEN ${QS_TEST_DEPS} quarn_test_support GTest::gtest GTest::gtest_main GTest::gmock)
    if(QUARN_FUZZ)
      # The sanitizer build: the whole executable in one process (quarn_add_sanitized_test).
      quarn_add_sanitized_test(${name}_tests)
      return()
    endif()
    gtest_discover_tests(${name}_tests TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 300)
    # The whole executable in one process as well: tests restore the process-wide state they
    # change, and those that need a process of their own say so (foundation/tests/FreshProcess.h)
    # and run themselves alone in a child.
    add_test(NAME ${name}.AllTestsInOneProcess COMMAND ${name}_tests)
    set_tests_properties(${name}.AllTestsInOneProcess PROPERTIES TIMEOUT 600 ENVIRONMENT MONO_CRASH_NOFILE=1)
  endif()
endfunction()

function(quarn_add_sanitized_test target)
  string(REGEX REPLACE "_tests$" "" _name ${target})
  add_test(NAME sanitize.${_name} COMMAND ${target})
  # intercept_tls_get_addr=0: this clang's runtime can record a bogus dynamic-TLS range for the main
  # thread from glibc's __tls_get_addr (one seen as 0x124a-0x180000234c), and its leak tracer then
  # dies scanning it ("Tracer caught signal 11"). Without the interception the dynamic TLS blocks
  # are simply not roots: that can only add reports, never hide a leak.
  set_tests_properties(sanitize.${_name} PROPERTIES LABELS sanitize TIMEOUT 1500
    ENVIRONMENT "MONO_CRASH_NOFILE=1;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/QuarnLeakSuppressions.txt:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  set_property(GLOBAL APPEND PROPERTY QUARN_SANITIZED_TESTS ${target})
endfunction()
