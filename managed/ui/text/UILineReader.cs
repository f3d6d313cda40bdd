using System.Collections.Generic;
using System.Text;
using QuarnEngine;

/// Reads the lines of a text held as bytes (normally a text asset's), decoding each line alone as
/// UTF-8, and reads a text of "key = value" lines into a table. A repeated key's later value wins.
public class UILineReader
{
    byte[] sourceBytes;
    int readPosition;

    /// A reader of the given bytes, from the start; null bytes read nothing.
    public UILineReader(byte[] bytes)
    {
        sourceBytes = bytes;
    }

    /// A reader of a text asset's bytes, from the start.
    public UILineReader(TextAsset asset)
    {
        sourceBytes = asset.bytes;
    }

    /// Whether bytes are left to read.
    public bool CanRead
    {
        get { return sourceBytes != null && readPosition < sourceBytes.Length; }
    }

    /// Decodes a range of bytes as UTF-8.
    public static string DecodeRange(byte[] bytes, int start, int count)
    {
        return Encoding.UTF8.GetString(bytes, start, count);
    }

    /// The next non-empty line; control bytes before it (blank lines, the LF of a CR LF, leading
    /// tabs) are skipped, and so is a UTF-8 byte-order mark at the start of the text (editors save
    /// one), which would otherwise become part of the first key. None at the end.
    public string ReadLine()
    {
        if (sourceBytes == null)
            return null;
        int n = sourceBytes.Length;
        if (readPosition == 0 && n >= 3 && sourceBytes[0] == 0xEF && sourceBytes[1] == 0xBB && sourceBytes[2] == 0xBF)
            readPosition = 3;
        while (readPosition < n && sourceBytes[readPosition] < 32)
            ++readPosition;
        if (readPosition >= n)
        {
            readPosition = n;
            return null;
        }
        int end = readPosition;
        while (end < n && sourceBytes[end] != 10 && sourceBytes[end] != 13)
            ++end;
        string line = DecodeRange(sourceBytes, readPosition, end - readPosition);
        readPosition = end < n ? end + 1 : n;
        return line;
    }

    /// Reads the rest of the text as a table of "key = value" lines, keys and values trimmed: lines starting with "//" and lines without a key and a value are skipped, and "\n" in a value becomes a line feed.
    public Dictionary<string, string> ReadTable()
    {
        Dictionary<string, string> table = new Dictionary<string, string>();
        char[] separator = { '=' };
        while (CanRead)
        {
            string line = ReadLine();
            if (line == null)
                break;
            if (line.StartsWith(UIKitNames.CommentPrefix))
                continue;
            string[] parts = line.Split(separator, 2, System.StringSplitOptions.RemoveEmptyEntries);
            if (parts.Length != 2)
                continue;
            string key = parts[0].Trim();
            string value = parts[1].Trim().Replace(UIKitNames.EscapeSequence, UIKitNames.EscapeReplacement);
            table[key] = value;
        }
        return table;
    }
}
