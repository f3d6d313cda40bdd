# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -P PlayLocomotionScene.cmake
# Runs ./play without a display (headless, full-AOT, the virtual 60 Hz clock) on the animator test
# bundle for 130 frames and checks the lines LocomotionLog logs (see LocomotionLog.cs): Idle's
# values, the move into the blend tree at Speed 0.25 (the frame itself still Idle), 1 and 0.5, the
# frames of delta time 0 that do not evaluate, the 0.5 s fade back to Idle in steps of 1/30, the
# Jump trigger taken once and consumed, and "OnAnimatorMove" once a frame that evaluates; then
# the lines SampleLog, HumanoidLog and StrideLog log.
include(${CMAKE_CURRENT_LIST_DIR}/../animation/PlayBundle.cmake)
play_bundle(130 out)

set(fade "")
foreach(step RANGE 30 0 -1)
  # x = 2 * step / 30, rounded to four places.
  math(EXPR rounded "(${step} * 200000 / 30 + 5) / 10")
  math(EXPR whole "${rounded} / 10000")
  math(EXPR part "${rounded} % 10000")
  string(LENGTH "${part}" digits)
  while(digits LESS 4)
    set(part "0${part}")
    string(LENGTH "${part}" digits)
  endwhile()
  list(APPEND fade "Walker fade x=${whole}.${part}")
endforeach()
# Frame 60 comes after the fade lines of frames 50 to 60.
list(INSERT fade 11 "Walker frame 60: OnAnimatorMove calls=57")
expect_logged_lines(Walker "${out}"
    "Walker frame 5: x=0.0000 held=1.5000 lamp=False Idle=True"
    "Walker frame 10: x=0.0000"
    "Walker frame 11: x=3.0000 exact=True Move=True held=0.0000 lamp=True"
    "Walker frame 20: x=6.0000"
    "Walker frame 21: x=6.0000"
    "Walker frame 30: x=4.0000"
    "Walker frame 31: x=4.0000"
    "Walker frame 40: x=4.0000"
    "Walker frame 41: x=4.0000"
    "Walker frame 42: x=4.0000"
    "Walker frame 43: x=6.0000"
    ${fade}
    "Walker frame 80: faded Idle=True"
    "Walker frame 101: y=1.0000 Jump=True trigger=False"
    "Walker frame 111: y=1.0000 Jump=True further=True")
# SampleLog (SampleLog.cs): clips sampled onto a plain object and through an Animator, and the
# override controller "SlowLocomotion" blending Crawl for Walk.
expect_logged_lines(Sample "${out}"
    "Sample legacy x=0.2500 exact=True"
    "Sample generic x=0.2500 exact=True"
    "Sample override x=2.2500")
# HumanoidLog (HumanoidLog.cs): a humanoid's muscle clip turns the left upper arm 0.5 rad about z,
# a clip of zero muscles leaves it unturned; StrideLog (StrideLog.cs): root motion carries the
# generic "Strider" +1 z over one cycle of its clip.
expect_logged_lines(Humanoid "${out}"
    "Humanoid Raised LeftUpperArm=(0.0000, 0.0000, 0.2474, 0.9689) identity=False"
    "Humanoid Rested LeftUpperArm=(0.0000, 0.0000, 0.0000, 1.0000) identity=True")
expect_logged_lines(Strider "${out}"
    "Strider moved z=1.0000 x=0.0000 y=0.0000")
# ParameterLog (ParameterLog.cs): the Animator's parameter calls on "Switches", by name and by
# hash; unknown names, calls of another type and an animator without a controller change nothing
# and read 0 / false; the trigger Go reset before the animator runs, then set until the
# transition it starts ends (the next frame) and cleared there; set through SetBool and held where
# no transition takes it; Gear and Lit, which a transition reads but does not clear.
expect_logged_lines(Params "${out}"
    "Params frame 5: float=0.7500,1.2500 int=2,4 bool=True,True"
    "Params frame 5: cleared bool=False,False"
    "Params frame 5: unknown float=0.0000 int=0 bool=False null=0.0000 hash=0.0000"
    "Params frame 5: wrong type Gear=4 asFloat=0.0000 Pace=1.2500 asInt=0 asBool=False Lit=False Go=False GoAsInt=0"
    "Params frame 5: unbound float=0.0000 int=0 bool=False trigger=False"
    "Params frame 5: Waiting x=2.0000 y=0.0000 Go=False Lit=False Gear=4"
    "Params frame 10: set=True reset=False"
    "Params frame 11: Waiting x=2.0000 y=0.0000 Go=False Lit=False Gear=4"
    "Params frame 20: Waiting x=2.0000 y=0.0000 pending=True Go=True Lit=False Gear=4"
    "Params frame 21: Leaping x=0.0000 y=1.0000 Go=False Lit=False Gear=4"
    "Params frame 31: Leaping held=True reset=False"
    "Params frame 51: Geared x=6.0000 y=0.0000 Go=False Lit=True Gear=3")
