using System;
using System.Collections.Generic;

namespace QuarnEngine
{
    // Answers the engine's questions about a script class's attributes (found and invoked by name
    // from native code). Both walk from the class up to, not including, MonoBehaviour.
    internal class AttributeHelperEngine
    {
        /// Null when no class on the way carries a RequiredComponentAttribute. A single attribute
        /// on a direct MonoBehaviour subclass gives its three slots as they are (nulls included);
        /// otherwise the non-null types of every attribute, the derived class's first.
        public static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> result = null;
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                object[] attrs = klass.GetCustomAttributes(typeof(RequiredComponentAttribute), false);
                for (int i = 0; i < attrs.Length; i++)
                {
                    RequiredComponentAttribute req = (RequiredComponentAttribute)attrs[i];
                    if (result == null && attrs.Length == 1 && klass.BaseType == typeof(MonoBehaviour))
                        return new Type[] { req.m_Type0, req.m_Type1, req.m_Type2 };
                    if (result == null)
                        result = new List<Type>();
                    if (req.m_Type0 != null)
                        result.Add(req.m_Type0);
                    if (req.m_Type1 != null)
                        result.Add(req.m_Type1);
                    if (req.m_Type2 != null)
                        result.Add(req.m_Type2);
                }
                klass = klass.BaseType;
            }
            if (result == null)
                return null;
            return result.ToArray();
        }

        public static bool CheckIsEditorScript(Type klass)
        {
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                object[] attrs = klass.GetCustomAttributes(typeof(EditorScriptAttribute), false);
                if (attrs.Length != 0)
                    return true;
                klass = klass.BaseType;
            }
            return false;
        }
    }
}
