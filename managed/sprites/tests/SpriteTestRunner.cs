// The kit's tests run through the engine's test runner, over this assembly.
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public static class SpriteTestRunner
    {
        public static int Run(string[] args)
        {
            return TestRunner.RunAssembly(typeof(SpriteTestRunner).Assembly, args);
        }
    }
}
