using System;

namespace QuarnEngine
{
    /// Marks a script field that the inspector does not show.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class HideInInspector : Attribute
    {
    }
}
