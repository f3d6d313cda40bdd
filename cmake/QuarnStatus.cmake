# How a run ended, in the words every failure message of the cmake -P checks uses (the Python checks'
# quarn_checks.player.describe_status says the same):
#
#   quarn_describe_status(<out> <result> [TIMEOUT <seconds>] [VIA_SHELL])
#     <result> is execute_process's RESULT_VARIABLE: a number reads "exit status 3"; the name execute_process
#     gives a child a signal ended ("Segmentation fault", "SIGHUP", ...) reads "ended by signal 11 (SIGSEGV)";
#     with VIA_SHELL a status of 128+N (what a shell such as ./play's demo path gives for a child the signal
#     ended) reads "ended by signal 11 (SIGSEGV) (status 139 from the shell)"; a run execute_process ended for
#     outliving its TIMEOUT reads "did not end within 200 s; killed". Anything else is kept as it came.
#
#   quarn_headless_env([<build dir>])
#     this script's environment without a display (DISPLAY and WAYLAND_DISPLAY removed), with
#     QUARN_BUILD_DIR=<build dir> when given, for the player it runs next. Setting it here, not through
#     `cmake -E env`, keeps the player's own end: `cmake -E env` turns a signal into a status of 1.

set(_QUARN_SIGNALS 1 HUP 2 INT 3 QUIT 4 ILL 5 TRAP 6 ABRT 7 BUS 8 FPE 9 KILL 10 USR1 11 SEGV 12 USR2 13 PIPE
                   14 ALRM 15 TERM 16 STKFLT 17 CHLD 18 CONT 19 STOP 20 TSTP 21 TTIN 22 TTOU 23 URG 24 XCPU
                   25 XFSZ 26 VTALRM 27 PROF 28 WINCH 29 IO 30 PWR 31 SYS)
# The words execute_process has for some signals in place of their names.
set(_QUARN_SIGNAL_WORDS "User interrupt" 2 "Illegal instruction" 4 "Subprocess aborted" 6 "Bus error" 7
                        "Floating-point exception" 8 "Subprocess killed" 9 "Segmentation fault" 11
                        "Subprocess terminated" 15)

function(_quarn_signal_words out number)
  list(FIND _QUARN_SIGNALS ${number} at)
  if(at EQUAL -1 OR number GREATER 31)
    set(${out} "ended by signal ${number} (unknown signal)" PARENT_SCOPE)
  else()
    math(EXPR at "${at} + 1")
    list(GET _QUARN_SIGNALS ${at} name)
    set(${out} "ended by signal ${number} (SIG${name})" PARENT_SCOPE)
  endif()
endfunction()

function(quarn_describe_status out result)
  cmake_parse_arguments(PARSE_ARGV 2 arg "VIA_SHELL" "TIMEOUT" "")
  if(result MATCHES "^[0-9]+$")
    if(arg_VIA_SHELL AND result GREATER 128 AND result LESS 160)
      math(EXPR number "${result} - 128")
      _quarn_signal_words(words ${number})
      set(words "${words} (status ${result} from the shell)")
    else()
      set(words "exit status ${result}")
    endif()
  elseif(result STREQUAL "Process terminated due to timeout")
    if(DEFINED arg_TIMEOUT)
      set(words "did not end within ${arg_TIMEOUT} s; killed")
    else()
      set(words "did not end in its time; killed")
    endif()
  else()
    list(FIND _QUARN_SIGNAL_WORDS "${result}" at)
    if(NOT at EQUAL -1)
      math(EXPR at "${at} + 1")
      list(GET _QUARN_SIGNAL_WORDS ${at} number)
      _quarn_signal_words(words ${number})
    elseif(result MATCHES "^SIG([A-Z0-9]+)$")
      list(FIND _QUARN_SIGNALS ${CMAKE_MATCH_1} at)
      if(at EQUAL -1)
        set(words "ended by signal ${result}")
      else()
        math(EXPR at "${at} - 1")
        list(GET _QUARN_SIGNALS ${at} number)
        _quarn_signal_words(words ${number})
      endif()
    else()
      set(words "${result}")
    endif()
  endif()
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

macro(quarn_headless_env)
  unset(ENV{DISPLAY})
  unset(ENV{WAYLAND_DISPLAY})
  if(NOT "${ARGV0}" STREQUAL "")
    set(ENV{QUARN_BUILD_DIR} "${ARGV0}")
  endif()
endmacro()
