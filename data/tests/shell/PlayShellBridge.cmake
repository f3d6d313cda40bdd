# cmake -DBUNDLE=<shell test bundle> -DRUN=<run folder> -DSCREENSHOT=<a PNG file> -P PlayShellBridge.cmake
# Two headless launches of the full-AOT player whose first scene calls the seven native plugin
# functions from C# (ShellBridgeBehaviour), each from a fresh copy of the bundle and home:
# 1. Online parameters that leave the ads on and offer version 1.10 against the bundle's 1.9
#    (the update prompt is answered "NO"), the screenshot in Documents as PNG data under the
#    name scoreShare.jpg. Expected: the launch's lines in their order before the engine starts,
#    the banner shown on the bottom edge, the full-screen ad on the second call only, the two
#    scores in the leaderboard file, the three share items, the leaderboard presented, the
#    review address recorded. With --verbose, so the stand-ins' lines ("host <service>: ...")
#    are on the console among the game's own.
# 2. The ads switched off online ("full" and "banner" 1, a non-numeric "banner_game"), no
#    screenshot: the banner stays hidden, no full-screen call logs, text and link are shared.
#    Without --verbose: the console holds the game's lines and none of the stand-ins', and the
#    system log (the home's Library/Logs/Quarn.log) holds both, in their order.
include(${CMAKE_CURRENT_LIST_DIR}/../gc/RunCopy.cmake)

# The lines of `out` that start with one of the given prefixes, in output order (brackets and
# semicolons swapped for <, > and , so that the lines can be list elements).
function(shell_lines out variable)
  string(REPLACE ";" "," text "${out}")
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REGEX MATCHALL "[^\n]+" all "${text}")
  set(picked "")
  foreach(line IN LISTS all)
    foreach(prefix IN LISTS ARGN)
      string(FIND "${line}" "${prefix}" at)
      if(at EQUAL 0)
        # The engine's start line carries the engine's version: only its place matters.
        string(REGEX REPLACE "^Initialize engine.*" "(the engine starts)" line "${line}")
        list(APPEND picked "${line}")
        break()
      endif()
    endforeach()
  endforeach()
  set(${variable} "${picked}" PARENT_SCOPE)
endfunction()

function(expect_lines label logged)
  set(expected ${ARGN})
  list(LENGTH expected count)
  list(LENGTH logged loggedCount)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET expected ${i} want)
    set(got "(no line)")
    if(i LESS loggedCount)
      list(GET logged ${i} got)
    endif()
    if(NOT got STREQUAL want)
      string(REPLACE ";" "\n  " all "${logged}")
      message(FATAL_ERROR "${label} line ${i}:\n  expected: ${want}\n  logged:   ${got}\nall:\n  ${all}")
    endif()
  endforeach()
  if(NOT loggedCount EQUAL count)
    string(REPLACE ";" "\n  " all "${logged}")
    message(FATAL_ERROR "${label}: ${loggedCount} lines, ${count} expected:\n  ${all}")
  endif()
endfunction()

function(expect_file path want)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "missing: ${path}")
  endif()
  file(READ ${path} got)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${path}:\n  expected: ${want}\n  found:    ${got}")
  endif()
endfunction()

set(prefixes "checkGameCenter" "成功" "1--alias" "4--player" "5--under" "host " "extern_" "showKelbo" "Bridge "
             "上传分数" "itms-apps:" "Initialize engine")
set(store "http://store.example/app/id900000042")
set(board "com.quarn.purrlo2048.bestscore")

# ----- 1: ads on, an update offered, a screenshot to share
gc_copy_bundle(${BUNDLE} ${RUN}/on player)
set(home ${RUN}/on/home)
file(WRITE ${home}/Library/OnlineConfig.cfg "full = 0\nbanner = 0\nversion = 1.10\n")
configure_file(${SCREENSHOT} ${home}/Documents/scoreShare.jpg COPYONLY)
gc_run_player(${player} 200 --frames 5 --alert-button 1 --verbose)
message("${out}")
shell_lines("${out}" logged ${prefixes})
expect_lines("ads on" "${logged}"
  "checkGameCenter"
  "checkGameCenter7.000000"
  "host gamekit: authenticate handler installed"
  "host gamekit: local player signed in"
  "checkGameCenter123123"
  "成功"
  "1--alias--.<redacted>"
  "4--playerID--.<redacted>"
  "5--underage--.<redacted>"
  "host ads: banner view created with frame (0, 430, 320, 50)"
  "host ads: banner ad unit qp0000000000042"
  "host ads: banner root view controller set"
  "host ads: banner load request 1"
  "host view: animation over 0.50 s"
  "host ads: banner frame (0, 530, 320, 50)"
  "host ads: full-screen ad 1 created"
  "host ads: full-screen ad unit qp0000000000042"
  "host ads: full-screen ad load request"
  "host analytics: started without an application key"
  "host analytics: online parameters requested (3 in the settings file)"
  "host analytics: online parameters fetched: posting OnlineConfigDidFinishedNotification"
  "host analytics: online parameter full read"
  "host analytics: online parameter banner read"
  "host analytics: online parameter banner_game absent"
  "host analytics: online parameter version read"
  "host alert: shown: \"Update\" \"NEW GAME!\" buttons <0 \"YES\", 1 \"NO\">"
  "host alert: \"Update\" answered with button 1 \"NO\""
  "extern_full_hide:0"
  "extern_banner_hide:0"
  "extern_banner_game_hide:0"
  "(the engine starts)"
  "Bridge showKelbo"
  "showKelbo init"
  "showKelbo"
  "host view: animation over 0.50 s"
  "host ads: banner frame (0, 430, 320, 50)"
  "Bridge showFullAd 1"
  "showKelboFull"
  "Bridge showFullAd 2"
  "host ads: full-screen ad presented (load requested)"
  "host ads: full-screen ad 2 created"
  "host ads: full-screen ad unit qp0000000000042"
  "host ads: full-screen ad load request"
  "showKelboFull"
  "Bridge showFullAd 3"
  "showKelboFull"
  "Bridge submitScore"
  "host gamekit: score 2048 for ${board} added to the leaderboard file"
  "上传分数成功(null)"
  "host gamekit: score -5 for ${board} added to the leaderboard file"
  "上传分数成功(null)"
  "Bridge shareScore"
  "host share: activity sheet created with 3 items"
  "host share: 0 excluded activity types"
  "host view: activity sheet presented (animated)"
  "host share: item 1: text of 27 bytes"
  "host share: item 2: png image 4x2"
  "host share: item 3: address ${store}"
  "host share: items handed over in ${home}/Share/1"
  "host view: activity sheet dismissed (animated)"
  "Bridge openRank"
  "host gamekit: leaderboard view controller created"
  "host gamekit: leaderboard category ${board}"
  "host view: leaderboard presented (animated)"
  "Bridge openReview"
  "itms-apps://store.example/app/id900000042"
  "Bridge shareGame"
  "Bridge done")
expect_file(${home}/Library/Leaderboard.txt "${board} 2048\n${board} -5\n")
expect_file(${home}/Share/1/1-text.txt "Purrlo2048 快来挑战吧:")
expect_file(${home}/Share/1/3-url.txt "${store}")
file(SHA256 ${SCREENSHOT} want)
file(SHA256 ${home}/Share/1/2-image.png got)
if(NOT want STREQUAL got)
  message(FATAL_ERROR "the shared image is not the screenshot's content")
endif()

# ----- 2: ads off online, nothing to share but text and link
gc_copy_bundle(${BUNDLE} ${RUN}/off player)
set(home ${RUN}/off/home)
file(WRITE ${home}/Library/OnlineConfig.cfg "full = 1\nbanner = 1\nbanner_game = on\nversion = 1.9\n")
gc_run_player(${player} 200 --frames 5)
message("${out}")
shell_lines("${out}" chatter "host ")
if(chatter)
  string(REPLACE ";" "\n  " all "${chatter}")
  message(FATAL_ERROR "without --verbose the stand-ins' lines reached the console:\n  ${all}")
endif()
set(off_lines
  "host ads: banner frame (0, 530, 320, 50)"
  "host ads: banner frame (0, 530, 320, 50)"
  "extern_full_hide:1"
  "extern_banner_hide:1"
  "extern_banner_game_hide:0"
  "Bridge showKelbo"
  "showKelbo init"
  "host ads: banner frame (0, 530, 320, 50)"
  "Bridge showFullAd 1"
  "Bridge showFullAd 2"
  "Bridge showFullAd 3"
  "Bridge submitScore"
  "Bridge shareScore"
  "host share: item 1: text of 27 bytes"
  "host share: item 2: address ${store}"
  "host share: items handed over in ${home}/Share/1"
  "Bridge openRank"
  "Bridge openReview"
  "Bridge shareGame"
  "Bridge done")
set(off_prefixes "extern_" "showKelbo" "Bridge " "host ads: banner frame" "host ads: full-screen ad presented"
                 "host alert" "host share: item")
set(console_lines ${off_lines})
list(FILTER console_lines EXCLUDE REGEX "^host ")
shell_lines("${out}" logged ${off_prefixes})
expect_lines("ads off, the console" "${logged}" ${console_lines})
file(READ ${home}/Library/Logs/Quarn.log log)
string(REGEX REPLACE "(^|\n)Quarn\\[[0-9]+\\] " "\\1" log "${log}")
shell_lines("${log}" logged ${off_prefixes})
expect_lines("ads off, the system log" "${logged}" ${off_lines})
