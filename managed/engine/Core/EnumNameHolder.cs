using System;

namespace QuarnEngine
{
    // One text, made from a text or from the name of an enumeration value.
    internal class EnumNameHolder
    {
        private string text;

        public EnumNameHolder(Enum value)
        {
            text = value.ToString();
        }

        public EnumNameHolder(string value)
        {
            text = value;
        }

        public string Text
        {
            get { return text; }
        }
    }
}
