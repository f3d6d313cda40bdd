#pragma once

#include <string>
#include <vector>

class Object;
class ScriptHost;

// The scripting host of the test process (not started): its data folder is the tests' fixture,
// whose Managed/ holds the engine assembly and BuilderFixtureScripts.dll.
ScriptHost& TestScriptHost();
// The assemblies the script tests start it with: the engine's and BuilderFixtureScripts.dll
// (test classes and the sprite kit).
const std::vector<std::string>& TestScriptAssemblies();

// The object's fields as the engine writes them outside a file (references as instance IDs), one
// "name (type) = value" line each, through its type tree.
std::string ObjectListing(Object& object);
