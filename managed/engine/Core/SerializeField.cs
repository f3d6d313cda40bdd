using System;

namespace QuarnEngine
{
    /// Put on a non-public script field: the engine stores and restores the field with its object,
    /// as it does public fields.
    public sealed class SerializeField : Attribute
    {
        /// Marks the field.
        public SerializeField()
        {
        }
    }
}
