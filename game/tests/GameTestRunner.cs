// The game's script tests run through the engine's test runner, over this assembly.
using QuarnEngine.Tests;

namespace QuarnGame.Tests
{
    public static class GameTestRunner
    {
        public static int Run(string[] args)
        {
            return TestRunner.RunAssembly(typeof(GameTestRunner).Assembly, args);
        }
    }
}
