// The UI kit's tests run through the engine's test runner, over this assembly.
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public static class UITestRunner
    {
        public static int Run(string[] args)
        {
            return TestRunner.RunAssembly(typeof(UITestRunner).Assembly, args);
        }
    }
}
