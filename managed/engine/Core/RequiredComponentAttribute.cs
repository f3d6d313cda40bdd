using System;

namespace QuarnEngine
{
    /// Marks a script class with up to three component types it needs on its game object; the
    /// engine asks AttributeHelperEngine.GetRequiredComponents for them. Unused slots stay null.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequiredComponentAttribute : Attribute
    {
        /// The first component type needed.
        public Type m_Type0;
        /// The second component type needed, or null.
        public Type m_Type1;
        /// The third component type needed, or null.
        public Type m_Type2;

        /// Needs one component type.
        public RequiredComponentAttribute(Type requiredComponent)
        {
            m_Type0 = requiredComponent;
        }

        /// Needs two component types.
        public RequiredComponentAttribute(Type requiredComponent, Type requiredComponent2)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
        }

        /// Needs three component types.
        public RequiredComponentAttribute(Type requiredComponent, Type requiredComponent2, Type requiredComponent3)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
            m_Type2 = requiredComponent3;
        }
    }
}
