using System;

namespace QuarnEngine
{
    /// Marks a script class (and, through AttributeHelperEngine, its subclasses) as one that runs
    /// in the editor too.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class EditorScriptAttribute : Attribute
    {
    }
}
