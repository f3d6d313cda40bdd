#pragma once

#include <string>

#include "core/GameObject.h"
#include "scripting/MonoBehaviour.h"

class MonoScript;
class TimeManager;

// The script behaviour and coroutine tests' world: a time manager on a hand-driven clock, the
// delayed-call manager, and a frame loop double that runs the passes in the player loop's order
// and writes "render" and "present" into the scripts' journal where the frame renders and
// presents.
namespace BehaviourTestWorld
{
// Creates the two managers (once per process) and empties the journal.
void SetUp();
TimeManager& Time();

// One frame of `realSeconds`: time, delayed calls (frame start), every fixed step due (fixed
// behaviours, delayed calls after it), behaviours, delayed calls, late behaviours, delayed calls,
// "render", end-of-frame delayed calls, "present", then the queued coroutine releases.
void Frame(double realSeconds = 0.1);

// Moves the time manager's hand-driven clock on, for frames run by the player loop itself.
void AdvanceClock(double realSeconds);

// The fixture scripts' journal ("Awake OnEnable ..."), and its reset.
std::string Journal();
void ClearJournal();
void Note(const char* entry);

// The fixture script class's script asset (null for no such class), made on first use and kept
// for the process: a test that changes it, such as its execution order, puts it back.
MonoScript* ScriptAsset(const char* className);

// A game object made at run time, named and active.
GameObject& NewActiveObject(const char* name = "Actor");
// Adds a behaviour of the fixture script class (its script asset made on first use) through the
// component rules; null with the refusal text in `error`.
MonoBehaviour* AddScript(GameObject& gameObject, const char* className, std::string* error = nullptr);
}
