/*
 * Creates one tool engine and one scripting host before the tests run and destroys them
 * afterwards, so tests in the process share both. TestScriptHost dereferences that shared host, so
 * it may be called only between SetUp and TearDown. ObjectListing walks an object twice, for its
 * type tree and for its bytes, and prints the two together.
 */
#include "tools/databuild/tests/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/serialize/MemoryCacheObjectData.h"
#include "core/serialize/TypeTreeDumper.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "tools/ToolEngine.h"
#include "tools/databuild/ScriptHost.h"

namespace
{
std::unique_ptr<ScriptHost> g_Scripts;

// The engine as the builder runs it, for the whole test process, with its scripting host.
class BuilderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_Engine = std::make_unique<ToolEngine>();
        g_Scripts = std::make_unique<ScriptHost>(QUARN_DATABUILD_FIXTURE_DIR);
    }
    void TearDown() override
    {
        // Reverse of SetUp: the host goes while the engine it was created under still exists.
        g_Scripts.reset();
        m_Engine.reset();
    }

private:
    std::unique_ptr<ToolEngine> m_Engine;
};

// Registered during static initialization, before main runs the tests; googletest takes ownership
// and deletes the object.
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new BuilderEnvironment);
}

ScriptHost& TestScriptHost()
{
    return *g_Scripts;
}

const std::vector<std::string>& TestScriptAssemblies()
{
    static const std::vector<std::string> assemblies = {"QuarnEngine.dll", "QuarnEditor.dll", "BuilderFixtureScripts.dll"};
    return assemblies;
}

std::string ObjectListing(Object& object)
{
    TypeTree tree;
    // Both walks pass flags 0, because the tree must describe exactly the bytes written below.
    BuildObjectTypeTree(object, tree, 0);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    WriteObjectToVector(object, bytes, 0);
    EngineString listing;
    EXPECT_TRUE(DumpTypeTreeData(tree, bytes.data(), bytes.size(), listing));
    return std::string(listing.c_str(), listing.size());
}
