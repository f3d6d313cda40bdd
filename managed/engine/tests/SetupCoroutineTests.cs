// SetupCoroutine: by-name calls through reflection, with no argument or one, public or not,
// instance or static; exceptions of the call reach the caller.
using System;
using System.Reflection;

namespace QuarnEngine.Tests
{
    public class SetupCoroutineTests
    {
        class Target
        {
            public string last = "";
            void NoArgument() { last = "none"; }
            public string OneArgument(object value) { last = "one " + value; return "ret " + value; }
            static int Twice(object value) { return 2 * (int)value; }
            void Fails() { throw new InvalidOperationException("inside"); }
        }

        [Test]
        public void MembersAreCalledByNameWithZeroOrOneArgument()
        {
            Target target = new Target();
            Check.True(SetupCoroutine.InvokeMember(target, "NoArgument", null) == null, "no return value");
            Check.Equal("none", target.last, "a null variable calls the method without parameters");
            Check.Equal("ret 7", (string)SetupCoroutine.InvokeMember(target, "OneArgument", 7), "the return value");
            Check.Equal("one 7", target.last, "a value calls the one-parameter method");
            Check.Equal(10, (int)SetupCoroutine.InvokeStatic(typeof(Target), "Twice", 5), "a static method");
            TargetInvocationException e = Check.Throws<TargetInvocationException>(
                () => SetupCoroutine.InvokeMember(target, "Fails", null), "the call's exception");
            Check.Equal("inside", e.InnerException.Message, "passes to the caller");
            Check.Throws<MissingMethodException>(() => SetupCoroutine.InvokeMember(target, "Nope", null), "no such method");
        }
    }
}
