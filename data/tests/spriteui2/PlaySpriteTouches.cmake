# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DINPUT=<input file>
#       -DSOURCE=<this folder> -DSCENARIO=<name> -P PlaySpriteTouches.cmake
# Runs ./play without a display (headless, 180 frames, full-AOT, 64 x 64) on the bundle with the
# touches of <scenario>.txt and checks every control's logged lines: the scenario's own control
# logs what its touches ask for, the others only what they log at the start. Each report of a
# control is its event's line, then its message's.
# - group: a tap on the member that is on logs nothing; a tap on an off member one selection change
#   with its index, only that member on; a second tap on it nothing.
# - toggle: toggleOnPress flips (and shows the other state object) at the press, not again at the tap.
# - states: three taps on a three-state toggle give 1, 2, 0, each showing its own state object.
# - drag: pressed a quarter unit off centre, the mover keeps that offset and its z while dragged,
#   and stays where it was at the lift.
# - dropdown: the press on the open button opens it with three entries below it; a tap on entry 2
#   closes it (no entry shown) and reports 2 once.
# - field: a tap focuses the field (placeholder hidden), a tap elsewhere ends editing with the
#   placeholder back; 35 characters typed on the on-screen keyboard leave 30, with no OnEdited
#   and no message;
#   the tap elsewhere ends editing and keeps them.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
cmake_minimum_required(VERSION 3.25)
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 180 --input ${INPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()
if(out MATCHES "Attempting to JIT compile")
  message(FATAL_ERROR "the full-AOT player tried to compile a method")
endif()

set(_idle_field "Field focus False, idle shown True, placeholder True, content 0 \"\"")
set(Group "Group selection 0 on 100" "Group message 0")
set(Toggle "")
set(States "")
set(Drag "")
set(DropDown "DropDown ready, chosen 0, open False, entries 3")
set(Field "${_idle_field}")

if(SCENARIO STREQUAL "group")
  list(APPEND Group "Group selection 1 on 010" "Group message 1" "Group selection 2 on 001" "Group message 2")
elseif(SCENARIO STREQUAL "toggle")
  set(Toggle "Toggle pressed" "Toggle flipped off shows 10" "Toggle message off" "Toggle tapped"
             "Toggle pressed" "Toggle flipped on shows 01" "Toggle message on" "Toggle tapped")
elseif(SCENARIO STREQUAL "states")
  set(States "States state 1 shows 010" "States message 1" "States state 2 shows 001" "States message 2"
             "States state 0 shows 100" "States message 0")
elseif(SCENARIO STREQUAL "drag")
  set(Drag "Drag pressed, offset (-0.250, -0.250, 0.000)"
           "Drag at (0.000, 0.000, 1.000)"
           "Drag at (0.500, -0.500, 1.000)"
           "Drag lifted at (0.500, -0.500, 1.000), dragging False")
elseif(SCENARIO STREQUAL "dropdown")
  list(APPEND DropDown "DropDown pressed, open True, entries 0@-0.25 1@-0.75 2@-1.25"
                       "DropDown chosen 2, open False, entries shown 0" "DropDown message 2")
elseif(SCENARIO STREQUAL "field")
  set(_typed "abcdefghijklmnopqrstuvwxyz0123")
  list(APPEND Field
       "Field focus True, idle shown False, placeholder False, content 0 \"\""
       "${_idle_field}"
       "Field focus True, idle shown False, placeholder False, content 0 \"\""
       "Field focus True, idle shown False, placeholder False, content 30 \"${_typed}\""
       "Field focus False, idle shown True, placeholder False, content 30 \"${_typed}\"")
else()
  message(FATAL_ERROR "unknown scenario ${SCENARIO}")
endif()

include(${SOURCE}/../ExpectLoggedLines.cmake)
foreach(_tag Group Toggle States Drag DropDown Field)
  expect_logged_lines(${_tag} "${out}" ${${_tag}})
endforeach()
