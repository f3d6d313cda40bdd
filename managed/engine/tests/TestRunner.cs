// The managed test runner: runs every public method marked [Test] of every class in this
// assembly, prints each failure, then a line "N passed, N failed". Returns 1 on any failure and
// when no test ran (a filter that matches nothing), after a line "No test matches <filters>".
// The managed test host (quarn-scripttest) calls Run inside the engine, with the engine's natives
// bound and the float rule in effect; its arguments after "--" reach Run as name filters.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Threading;

namespace QuarnEngine.Tests
{
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class TestAttribute : Attribute
    {
    }

    public static class TestRunner
    {
        // args: when given, only tests whose "Class.Method" name contains one of them run; a filter
        // that starts with '^' matches the start of the name instead ("^InputTests." selects the
        // class InputTests, not TextInputTests).
        public static int Run(string[] args)
        {
            return RunAssembly(typeof(TestRunner).Assembly, args);
        }

        // The same for the tests of another assembly (a kit's test assembly's own runner calls it).
        public static int RunAssembly(Assembly assembly, string[] args)
        {
            // Text forms are compared literally: format with the invariant culture.
            Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;

            int passed = 0;
            int failed = 0;
            Type[] types = assembly.GetTypes();
            Array.Sort(types, (a, b) => string.CompareOrdinal(a.FullName, b.FullName));
            foreach (Type type in types)
            {
                foreach (MethodInfo method in type.GetMethods(BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly))
                {
                    if (method.GetCustomAttributes(typeof(TestAttribute), false).Length == 0)
                        continue;
                    string name = type.Name + "." + method.Name;
                    if (!Selected(name, args))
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
                        Console.WriteLine("FAILED " + name + ": " + e.InnerException.Message);
                    }
                    catch (Exception e)
                    {
                        failed++;
                        Console.WriteLine("FAILED " + name + ": " + e.Message);
                    }
                }
            }
            Console.WriteLine(passed + " passed, " + failed + " failed");
            // A selection that runs nothing is a mistyped name, not a success.
            if (passed + failed == 0)
            {
                Console.WriteLine("No test matches " + (args == null || args.Length == 0 ? "(no filter)" : string.Join(" ", args)));
                return 1;
            }
            return failed == 0 ? 0 : 1;
        }

        static bool Selected(string name, string[] filters)
        {
            if (filters == null || filters.Length == 0)
                return true;
            foreach (string filter in filters)
                if (filter.StartsWith("^", StringComparison.Ordinal) ? name.StartsWith(filter.Substring(1), StringComparison.Ordinal) : name.Contains(filter))
                    return true;
            return false;
        }
    }

    public sealed class AssertionException : Exception
    {
        public AssertionException(string message) : base(message)
        {
        }
    }

    // Checks that throw AssertionException with the case's label and both values.
    public static class Check
    {
        public static void True(bool condition, string what)
        {
            if (!condition)
                throw new AssertionException(what);
        }

        public static void False(bool condition, string what)
        {
            if (condition)
                throw new AssertionException(what + " (expected false)");
        }

        public static void Equal(object expected, object actual, string what)
        {
            if (!object.Equals(expected, actual))
                throw new AssertionException(what + ": expected " + Text(expected) + ", got " + Text(actual));
        }

        // The same float32 bit pattern (tells 0 from -0 and one NaN from another).
        public static void Bits(float expected, float actual, string what)
        {
            if (BitsOf(expected) != BitsOf(actual))
                throw new AssertionException(what + ": expected " + Text(expected) + " (0x" + BitsOf(expected).ToString("X8")
                                             + "), got " + Text(actual) + " (0x" + BitsOf(actual).ToString("X8") + ")");
        }

        public static void Bits(Vector3 expected, Vector3 actual, string what)
        {
            Bits(expected.x, actual.x, what + " x");
            Bits(expected.y, actual.y, what + " y");
            Bits(expected.z, actual.z, what + " z");
        }

        public static void Near(float expected, float actual, float tolerance, string what)
        {
            if (!(Math.Abs(expected - actual) <= tolerance))
                throw new AssertionException(what + ": expected " + Text(expected) + " within " + tolerance + ", got " + Text(actual));
        }

        public static T Throws<T>(Action action, string what) where T : Exception
        {
            try
            {
                action();
            }
            catch (T e)
            {
                return e;
            }
            catch (Exception e)
            {
                throw new AssertionException(what + ": expected " + typeof(T).Name + ", got " + e.GetType().Name);
            }
            throw new AssertionException(what + ": expected " + typeof(T).Name + ", nothing was thrown");
        }

        public static int BitsOf(float f)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(f), 0);
        }

        static string Text(object value)
        {
            if (value == null)
                return "null";
            if (value is float)
                return ((float)value).ToString("R", CultureInfo.InvariantCulture);
            if (value is Vector3)
            {
                Vector3 v = (Vector3)value;
                return "(" + Text(v.x) + ", " + Text(v.y) + ", " + Text(v.z) + ")";
            }
            return value.ToString();
        }
    }
}
