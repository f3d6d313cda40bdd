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

        /// An exception with the message "A Quarn Engine error occurred.".
        public QuarnException() : base("A Quarn Engine error occurred.")
        {
            HResult = Result;
        }

        /// An exception with this message.
        public QuarnException(string message) : base(message)
        {
            HResult = Result;
        }

        /// An exception with this message, caused by the inner exception.
        public QuarnException(string message, Exception innerException) : base(message, innerException)
        {
            HResult = Result;
        }

        /// An exception read back from serialized data.
        protected QuarnException(SerializationInfo info, StreamingContext context) : base(info, context)
        {
        }
    }
}
