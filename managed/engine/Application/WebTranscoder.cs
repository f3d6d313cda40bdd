using System;
using System.IO;
using System.Text;

namespace QuarnEngine
{
    // Byte-level encoders of the form encoding: URL encoding of names and values, and the Q
    // encoding of RFC 2047 encoded words.
    internal class WebTranscoder
    {
        static byte[] qHexDigits;
        static byte[] urlHexDigits;
        static byte urlEscapeChar;
        static byte urlSpace;
        static byte[] urlForbidden;
        static byte qEscapeChar;
        static byte qSpace;
        static byte[] qForbidden;

        static WebTranscoder()
        {
            qHexDigits = WWW.DefaultTextEncoding.GetBytes("0123456789ABCDEF");
            urlHexDigits = WWW.DefaultTextEncoding.GetBytes("0123456789ABCDEF");
            urlEscapeChar = 0x25;
            urlSpace = 0x2B;
            // Every printable byte but the unreserved ones (letters, digits, "-", ".", "_", "~").
            urlForbidden = WWW.DefaultTextEncoding.GetBytes("!\"#$%&'()*+,/:;<=>?@[\\]^`{|}");
            qEscapeChar = 0x3D;
            qSpace = 0x5F;
            // Inside an encoded word only letters, digits and "!*+-/" stand for themselves.
            qForbidden = WWW.DefaultTextEncoding.GetBytes("\"#$%&'(),.:;<=>?@[\\]^_`{|}~");
        }

        public static byte[] ByteToHex(byte b, byte[] digits)
        {
            return new byte[] { digits[b >> 4], digits[b & 15] };
        }

        public static byte[] UrlEncode(byte[] input)
        {
            return Encode(input, urlEscapeChar, urlSpace, urlForbidden, false);
        }

        public static string QEncode(string input, Encoding e)
        {
            return Encoding.ASCII.GetString(Encode(e.GetBytes(input), qEscapeChar, qSpace, qForbidden, true));
        }

        public static byte[] Encode(byte[] input, byte escape, byte space, byte[] forbidden, bool uppercase)
        {
            using (MemoryStream stream = new MemoryStream(input.Length * 2))
            {
                for (int i = 0; i < input.Length; ++i)
                {
                    byte b = input[i];
                    if (b == 0x20)
                        stream.WriteByte(space);
                    else if (b < 0x20 || b > 0x7E || ByteArrayContains(forbidden, b))
                    {
                        stream.WriteByte(escape);
                        stream.Write(ByteToHex(b, uppercase ? qHexDigits : urlHexDigits), 0, 2);
                    }
                    else
                        stream.WriteByte(b);
                }
                return stream.ToArray();
            }
        }

        public static bool ByteArrayContains(byte[] array, byte b)
        {
            return Array.IndexOf(array, b) != -1;
        }

        public static bool SevenBitCleanText(string s, Encoding e)
        {
            return SevenBitClean(e.GetBytes(s));
        }

        public static bool SevenBitClean(byte[] input)
        {
            for (int i = 0; i < input.Length; ++i)
                if (input[i] < 0x20 || input[i] > 0x7E)
                    return false;
            return true;
        }
    }
}
