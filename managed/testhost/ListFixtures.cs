// ListFixtures ASSEMBLY.dll: prints the name of every class of the test assembly that holds a test
// as the managed test runner finds them (a public method, static or not, declared in the class and
// marked with an attribute named TestAttribute), one a line, sorted, each once. The build runs it
// on each test assembly to register one CTest entry per class. Exits 1 when the assembly cannot be
// read or holds no test.
using System;
using System.Collections.Generic;
using System.Reflection;

static class ListFixtures
{
    static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: ListFixtures ASSEMBLY.dll");
            return 2;
        }
        Type[] types;
        try
        {
            types = Assembly.LoadFrom(args[0]).GetTypes();
        }
        catch (ReflectionTypeLoadException e)
        {
            foreach (Exception inner in e.LoaderExceptions)
                if (inner != null)
                    Console.Error.WriteLine(inner.Message);
            return 1;
        }
        catch (Exception e)
        {
            Console.Error.WriteLine(args[0] + ": " + e.Message);
            return 1;
        }
        SortedSet<string> fixtures = new SortedSet<string>(StringComparer.Ordinal);
        foreach (Type type in types)
            foreach (MethodInfo method in type.GetMethods(BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly))
                foreach (object attribute in method.GetCustomAttributes(false))
                    if (attribute.GetType().Name == "TestAttribute")
                        fixtures.Add(type.Name);
        if (fixtures.Count == 0)
        {
            Console.Error.WriteLine(args[0] + ": no test");
            return 1;
        }
        foreach (string name in fixtures)
            Console.WriteLine(name);
        return 0;
    }
}
