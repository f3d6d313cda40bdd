using System;
using System.Runtime.Serialization;

namespace QuarnEngine
{
    /// The exception the engine's natives raise for errors found in internal calls. HResult
    /// 0x80004003, except after deserialisation.
    [Serializable]
    public class QuarnException : SystemException
    {
        private const int Result = unchecked((int)0x80004003);

        public QuarnException() : base("A Quarn Engine error occurred.")
        {
            HResult = Result;
        }

        public QuarnException(string message) : base(message)
        {
            HResult = Result;
        }

        public QuarnException(string message, Exception innerException) : base(message, innerException)
        {
            HResult = Result;
        }

        protected QuarnException(SerializationInfo info, StreamingContext context) : base(info, context)
        {
        }
    }
}
