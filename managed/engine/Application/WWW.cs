using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Text;

namespace QuarnEngine
{
    /// The scripts' handle on one web request of the engine: constructing it starts the download,
    /// Dispose cancels and releases it, the finaliser only releases it. Coroutines may yield it.
    public class WWW : IDisposable
    {
        // The native request (0 for none); the engine reads and writes it by name.
        internal IntPtr nativeRequest;

        /// Starts a download of the URL at once.
        public WWW(string url)
        {
            InitWWW(url, null, null);
        }

        /// Starts a request to the URL at once, sending the form's headers and its body (empty, as
        /// nothing fills a form).
        public WWW(string url, WebForm form)
        {
            Hashtable headers = form.headers;
            string[] lines = FlattenHeaders(headers);
            byte[] data = form.data;
            InitWWW(url, data, lines);
        }

        // Names and values alternately, in the table's own order; null for null.
        static string[] FlattenHeaders(Hashtable headers)
        {
            if (headers == null)
                return null;
            string[] result = new string[headers.Count * 2];
            int i = 0;
            IDictionaryEnumerator entries = headers.GetEnumerator();
            try
            {
                while (entries.MoveNext())
                {
                    result[i++] = entries.Key.ToString();
                    result[i++] = entries.Value.ToString();
                }
            }
            finally
            {
                IDisposable disposable = entries as IDisposable;
                if (disposable != null)
                    disposable.Dispose();
            }
            return result;
        }

        /// Why the request failed: empty while it has not (still running, or finished well). A
        /// refused URL or header, a failed connection, an HTTP status outside 200..299, a bound the
        /// response broke (too slow, too large, no connection in time) or a cancel each give a text.
        public string error
        {
            get { return GetError(); }
        }

        /// Cancels the request if it still runs and releases it.
        public void Dispose()
        {
            DestroyWWW(true);
        }

        ~WWW()
        {
            DestroyWWW(false);
        }

        internal static Encoding DefaultTextEncoding
        {
            get { return Encoding.ASCII; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void DestroyWWW(bool cancel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern string GetError();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitWWW(string url, byte[] postData, string[] iHeaders);
    }
}
