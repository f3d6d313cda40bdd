using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Text;

namespace QuarnEngine.Tests
{
    public class WWWTests
    {
        const BindingFlags Any = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static;

        static string[] Flatten(Hashtable table)
        {
            return (string[])typeof(WWW).GetMethod("FlattenHeaders", Any).Invoke(null, new object[] { table });
        }

        // A form with the given fields; file names null for plain fields.
        static WebForm Form(bool files, string boundary, params object[] fields)
        {
            WebForm form = new WebForm();
            Type t = typeof(WebForm);
            List<byte[]> data = (List<byte[]>)t.GetField("formData", Any).GetValue(form);
            List<string> names = (List<string>)t.GetField("fieldNames", Any).GetValue(form);
            List<string> fileNames = (List<string>)t.GetField("fileNames", Any).GetValue(form);
            List<string> types = (List<string>)t.GetField("contentTypes", Any).GetValue(form);
            for (int i = 0; i < fields.Length; i += 4)
            {
                names.Add((string)fields[i]);
                data.Add(Encoding.UTF8.GetBytes((string)fields[i + 1]));
                fileNames.Add((string)fields[i + 2]);
                types.Add((string)fields[i + 3]);
            }
            t.GetField("containsFiles", Any).SetValue(form, files);
            t.GetField("boundary", Any).SetValue(form, Encoding.ASCII.GetBytes(boundary));
            return form;
        }

        static string Body(WebForm form)
        {
            return Encoding.UTF8.GetString(form.data);
        }

        [Test]
        public void FlattenHeadersListsNamesAndValues()
        {
            Check.True(Flatten(null) == null, "null gives null");
            Check.Equal(0, Flatten(new Hashtable()).Length, "empty table");
            Hashtable one = new Hashtable();
            one["A"] = 2;
            string[] flat = Flatten(one);
            Check.Equal(2, flat.Length, "one entry, two elements");
            Check.Equal("A", flat[0], "name");
            Check.Equal("2", flat[1], "value as text");
        }

        [Test]
        public void UrlEncodedFormsEscapeNamesAndValues()
        {
            Check.Equal("a+b=x%26y", Body(Form(false, "", "a b", "x&y", null, "")), "space and ampersand");
            Check.Equal("%C3%A9=%0A~-._&k=v", Body(Form(false, "", "\u00e9", "\n~-._", null, "", "k", "v", null, "")),
                        "non-ASCII and control bytes, unreserved kept, pairs joined");
            Check.Equal("", Body(Form(false, "")), "no fields");
            Check.Equal("application/x-www-form-urlencoded", Form(false, "").headers["Content-Type"], "content type");
        }

        [Test]
        public void MultipartFormsWriteDelimitedParts()
        {
            Check.Equal("\r\n--XyZ--\r\n", Body(Form(true, "XyZ")), "an empty form is the closing delimiter");
            Check.Equal("multipart/form-data; boundary=\"XyZ\"", Form(true, "XyZ").headers["Content-Type"], "content type");
            string body = Body(Form(true, "B", "f", "data", "a.txt", "text/plain", "g", "v", null, "text/plain"));
            Check.Equal("\r\n--B\r\nContent-Type: text/plain\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.txt\"\r\n\r\ndata" +
                        "\r\n--B\r\nContent-Type: text/plain\r\nContent-Disposition: form-data; name=\"g\"\r\n\r\nv" +
                        "\r\n--B--\r\n", body, "a file part and a plain part");
        }

        [Test]
        public void NamesThatAreNotPlainBecomeEncodedWords()
        {
            string[][] cases =
            {
                new[] { "\u00e9", "=?utf-8?Q?=C3=A9?=" },
                new[] { "a=?b", "=?utf-8?Q?a=3D=3Fb?=" },
                new[] { "q\"x", "=?utf-8?Q?q=22x?=" },
                new[] { "b\\s", "=?utf-8?Q?b=5Cs?=" },
                new[] { "\u00e9 _", "=?utf-8?Q?=C3=A9_=5F?=" },
                new[] { "plain", "plain" },
            };
            foreach (string[] c in cases)
            {
                string body = Body(Form(true, "B", c[0], "", null, "t"));
                Check.True(body.Contains("name=\"" + c[1] + "\"\r\n"), c[0] + " -> " + c[1] + " in " + body);
            }
            // A plain text with a space stays as it is.
            Check.True(Body(Form(true, "B", "a b", "", null, "t")).Contains("name=\"a b\""), "space kept");
        }

        [Test]
        public void LineBreaksInAContentTypeAreRefused()
        {
            Check.Throws<ArgumentException>(() => Body(Form(true, "B", "f", "", null, "text/plain\r\nX-Evil: 1")),
                                            "CR LF in a content type");
        }

        [Test]
        public void ScriptsReadWhyARequestFailed()
        {
            WWW running = new WWW("http://127.0.0.1:1/never");
            Check.Equal("", running.error, "no error while it runs");
            running.Dispose();
            Check.Equal("", running.error, "a disposed request has none");
            GC.SuppressFinalize(running);

            WWW local = new WWW("file:///etc/passwd");
            Check.Equal("A file URL may only name a file of the application's bundle", local.error,
                        "a file outside the bundle is refused at once");
            local.Dispose();
            GC.SuppressFinalize(local);
        }

        [Test]
        public void DisposeReleasesTheRequestOnce()
        {
            WWW request = new WWW("http://127.0.0.1:1/never");
            FieldInfo field = typeof(WWW).GetField("nativeRequest", Any);
            Check.True((IntPtr)field.GetValue(request) != IntPtr.Zero, "a native request");
            request.Dispose();
            Check.True((IntPtr)field.GetValue(request) == IntPtr.Zero, "cleared by Dispose");
            request.Dispose();
            GC.SuppressFinalize(request);
        }

        [Test]
        public void DisposeCancelsTheRequestAndTheFinaliserOnlyReleasesIt()
        {
            FieldInfo field = typeof(WWW).GetField("nativeRequest", Any);
            MethodInfo finalise = typeof(WWW).GetMethod("Finalize", Any);
            // The test's own reference keeps the native request alive after the script object let
            // go of it; nothing pumps the connection, so only a cancel can end it here.
            WWW disposed = new WWW("http://127.0.0.1:1/never");
            IntPtr request = (IntPtr)field.GetValue(disposed);
            Native.RetainRequest(request);
            disposed.Dispose();
            Check.Equal("1:Cancelled", Native.ReleaseRequest(request), "Dispose cancels");
            GC.SuppressFinalize(disposed);

            WWW finalised = new WWW("http://127.0.0.1:1/never");
            request = (IntPtr)field.GetValue(finalised);
            Native.RetainRequest(request);
            finalise.Invoke(finalised, null);
            Check.True((IntPtr)field.GetValue(finalised) == IntPtr.Zero, "released by the finaliser");
            Check.Equal("0:", Native.ReleaseRequest(request), "the finaliser leaves the request running");
            GC.SuppressFinalize(finalised);
        }
    }
}
