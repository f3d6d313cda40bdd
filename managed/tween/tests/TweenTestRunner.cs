// The tween library's tests run through the engine's test runner, over this assembly.
using QuarnEngine.Tests;

namespace QuarnTween.Tests
{
    public static class TweenTestRunner
    {
        public static int Run(string[] args)
        {
            return TestRunner.RunAssembly(typeof(TweenTestRunner).Assembly, args);
        }
    }
}
