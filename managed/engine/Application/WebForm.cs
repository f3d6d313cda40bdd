using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace QuarnEngine
{
    /// A form to post: URL-encoded form data, or multipart form data when it holds files. Nothing
    /// in the engine builds or fills one; the fields are read as they stand.
    public sealed class WebForm
    {
        List<byte[]> formData = new List<byte[]>();
        List<string> fieldNames = new List<string>();
        List<string> fileNames = new List<string>();
        List<string> contentTypes = new List<string>();
        byte[] boundary = new byte[0];
        bool containsFiles = false;

        /// The request headers the form needs: its Content-Type, multipart with its boundary when
        /// it holds files, URL-encoded otherwise.
        public Hashtable headers
        {
            get
            {
                Hashtable result = new Hashtable();
                if (containsFiles)
                    result["Content-Type"] = "multipart/form-data; boundary=\"" + Encoding.UTF8.GetString(boundary) + "\"";
                else
                    result["Content-Type"] = "application/x-www-form-urlencoded";
                return result;
            }
        }

        /// The form's body, URL-encoded or multipart; empty, as nothing fills a form.
        public byte[] data
        {
            get
            {
                return containsFiles ? Multipart() : UrlEncoded();
            }
        }

        static readonly byte[] dashes = WWW.DefaultTextEncoding.GetBytes("--");
        static readonly byte[] crlf = WWW.DefaultTextEncoding.GetBytes("\r\n");
        static readonly byte[] quote = WWW.DefaultTextEncoding.GetBytes("\"");
        static readonly byte[] partType = WWW.DefaultTextEncoding.GetBytes("Content-Type: ");
        static readonly byte[] disposition = WWW.DefaultTextEncoding.GetBytes("Content-Disposition: form-data; name=\"");
        static readonly byte[] fileNamePrefix = WWW.DefaultTextEncoding.GetBytes("; filename=\"");
        static readonly byte[] pairSeparator = WWW.DefaultTextEncoding.GetBytes("&");
        static readonly byte[] valueSeparator = WWW.DefaultTextEncoding.GetBytes("=");

        static void Put(MemoryStream stream, byte[] bytes)
        {
            stream.Write(bytes, 0, bytes.Length);
        }

        byte[] UrlEncoded()
        {
            using (MemoryStream stream = new MemoryStream(1024))
            {
                for (int i = 0; i < formData.Count; ++i)
                {
                    byte[] name = WebTranscoder.UrlEncode(Encoding.UTF8.GetBytes(fieldNames[i]));
                    byte[] value = WebTranscoder.UrlEncode(formData[i]);
                    if (i > 0)
                        Put(stream, pairSeparator);
                    Put(stream, name);
                    Put(stream, valueSeparator);
                    Put(stream, value);
                }
                return stream.ToArray();
            }
        }

        byte[] Multipart()
        {
            using (MemoryStream stream = new MemoryStream(1024))
            {
                for (int i = 0; i < formData.Count; ++i)
                {
                    string contentType = contentTypes[i];
                    // A line break would end the part header early: refused.
                    if (contentType != null && (contentType.IndexOf('\r') >= 0 || contentType.IndexOf('\n') >= 0))
                        throw new ArgumentException("Invalid content type");
                    Put(stream, crlf);
                    Put(stream, dashes);
                    Put(stream, boundary);
                    Put(stream, crlf);
                    Put(stream, partType);
                    Put(stream, Encoding.UTF8.GetBytes(contentType));
                    Put(stream, crlf);
                    Put(stream, disposition);
                    Put(stream, Encoding.UTF8.GetBytes(HeaderForm(fieldNames[i])));
                    Put(stream, quote);
                    string fileName = fileNames[i];
                    if (fileName != null)
                    {
                        Put(stream, fileNamePrefix);
                        Put(stream, Encoding.UTF8.GetBytes(HeaderForm(fileName)));
                        Put(stream, quote);
                    }
                    Put(stream, crlf);
                    Put(stream, crlf);
                    Put(stream, formData[i]);
                }
                Put(stream, crlf);
                Put(stream, dashes);
                Put(stream, boundary);
                Put(stream, dashes);
                Put(stream, crlf);
                return stream.ToArray();
            }
        }

        // The text itself when it is plain 7-bit text that cannot be read as an encoded word or
        // end the quoted parameter; an RFC 2047 encoded word otherwise.
        static string HeaderForm(string text)
        {
            if (WebTranscoder.SevenBitCleanText(text, Encoding.UTF8) && text.IndexOf("=?") < 0 &&
                text.IndexOf('"') < 0 && text.IndexOf('\\') < 0)
                return text;
            return "=?" + Encoding.UTF8.WebName + "?Q?" + WebTranscoder.QEncode(text, Encoding.UTF8) + "?=";
        }
    }
}
