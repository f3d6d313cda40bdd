using System;

namespace QuarnEngine
{
    /// Put on a script class (or a serializable class or struct held in a script field): the engine
    /// stores and restores every private field the class itself declares. A base class's private
    /// fields need the attribute on the base class.
    public sealed class SerializePrivateVariables : Attribute
    {
        /// Marks the class.
        public SerializePrivateVariables()
        {
        }
    }
}
