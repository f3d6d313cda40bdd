// Runs the [Test] methods of this assembly the way the engine's runner runs its own: failures
// printed, then "N passed, N failed"; 1 on a failure or when the filters select nothing.
using System;
using System.Globalization;
using System.Reflection;
using System.Threading;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public static class SpriteTestRunner
    {
        public static int Run(string[] args)
        {
            Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
            int passed = 0, failed = 0;
            Type[] types = typeof(SpriteTestRunner).Assembly.GetTypes();
            Array.Sort(types, (a, b) => string.CompareOrdinal(a.FullName, b.FullName));
            foreach (Type type in types)
            {
                foreach (MethodInfo method in type.GetMethods(BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly))
                {
                    if (method.GetCustomAttributes(typeof(TestAttribute), false).Length == 0)
                        continue;
                    string name = type.Name + "." + method.Name;
                    if (args != null && args.Length > 0 && Array.FindIndex(args, f => name.Contains(f)) < 0)
                        continue;
                    try
                    {
                        object fixture = method.IsStatic ? null : Activator.CreateInstance(type);
                        method.Invoke(fixture, null);
                        passed++;
                    }
                    catch (TargetInvocationException e)
                    {
                        failed++;
                        Console.WriteLine("FAILED " + name + ": " + e.InnerException);
                    }
                }
            }
            Console.WriteLine(passed + " passed, " + failed + " failed");
            if (passed + failed == 0)
            {
                Console.WriteLine("No test matches " + (args == null ? "" : string.Join(" ", args)));
                return 1;
            }
            return failed == 0 ? 0 : 1;
        }
    }
}
