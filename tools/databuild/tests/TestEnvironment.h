#pragma once

class ScriptHost;

// The scripting host of the test process (not started): its data folder is the tests' fixture,
// whose Managed/ holds the engine assembly and BuilderFixtureScripts.dll.
ScriptHost& TestScriptHost();
