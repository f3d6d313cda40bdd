using System.Collections.Generic;
using System.Text;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class LineReaderTests
    {
        static string Lines(string text)
        {
            UILineReader reader = new UILineReader(Encoding.UTF8.GetBytes(text));
            List<string> lines = new List<string>();
            string line;
            while ((line = reader.ReadLine()) != null)
                lines.Add(line);
            Check.True(reader.ReadLine() == null && !reader.CanRead, "none after the end of " + text);
            return string.Join("|", lines.ToArray());
        }

        [Test]
        public void LinesAreTheSameForEveryLineEndAndSkipBlanksAndLeadingTabs()
        {
            // text, the lines read (joined by |)
            string[,] cases =
            {
                { "one\r\ntwo\r\n", "one|two" },
                { "one\ntwo\n", "one|two" },
                { "one\n\n\r\n\ntwo", "one|two" },
                { "last without an end", "last without an end" },
                { "\tindented\tinside", "indented\tinside" },
                { "h\u00e9 \u263a\n", "h\u00e9 \u263a" },
                { "", "" },
                { "\r\n\n", "" },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
                Check.Equal(cases[i, 1], Lines(cases[i, 0]), "case " + i);
            Check.False(new UILineReader((byte[])null).CanRead, "no bytes: nothing to read");
            Check.True(new UILineReader((byte[])null).ReadLine() == null, "and no line");
        }

        [Test]
        public void TablesMapKeysToValuesAndSkipCommentsAndHalfLines()
        {
            string text = "// a comment = with an equals\r\n" +
                          "  greeting =  Hallo  \n" +
                          "k = a=b\n" +
                          "=no key\n" +
                          "no value=\n" +
                          "no separator\n" +
                          "two = first\\nsecond\n" +
                          "greeting = Hallo again";
            Dictionary<string, string> table = new UILineReader(Encoding.UTF8.GetBytes(text)).ReadTable();
            Check.Equal(3, table.Count, "three pairs: " + string.Join(",", new List<string>(table.Keys).ToArray()));
            Check.Equal("Hallo again", table["greeting"], "trimmed; a repeated key's later value wins");
            Check.Equal("a=b", table["k"], "the value keeps its second '='");
            Check.Equal("first\nsecond", table["two"], "the escape reads as a line feed");
        }

        // A language file saved with a byte-order mark: the mark is no part of the first key, and
        // only a mark at the very start is taken for one.
        [Test]
        public void ALeadingByteOrderMarkIsSkipped()
        {
            byte[] mark = { 0xEF, 0xBB, 0xBF };
            byte[] text = Encoding.UTF8.GetBytes("Start = Go\nQuit = Stop\n");
            byte[] bytes = new byte[mark.Length + text.Length];
            mark.CopyTo(bytes, 0);
            text.CopyTo(bytes, mark.Length);
            Dictionary<string, string> table = new UILineReader(bytes).ReadTable();
            Check.Equal(2, table.Count, "two pairs");
            Check.True(table.ContainsKey("Start"), "the first key without the mark: " + string.Join(",", new List<string>(table.Keys).ToArray()));
            Check.Equal("Go", table["Start"], "its value");

            UILineReader reader = new UILineReader(bytes);
            Check.Equal("Start = Go", reader.ReadLine(), "the first line");
            Check.Equal("Quit = Stop", reader.ReadLine(), "the second line");

            // Just the mark: nothing to read. A mark later in the text is text.
            Check.True(new UILineReader(mark).ReadLine() == null, "a text of only the mark has no line");
            byte[] later = Encoding.UTF8.GetBytes("a\n\uFEFFb = c");
            Dictionary<string, string> inner = new UILineReader(later).ReadTable();
            Check.True(inner.ContainsKey("\uFEFFb"), "a mark inside the text stays");
        }

        [Test]
        public void RandomBytesNeverThrow()
        {
            System.Random random = new System.Random(20261216);
            const string alphabet = "ab= \n\r/\\n\t\u00ff";
            int pairs = 0;
            for (int i = 0; i < 10000; ++i)
            {
                byte[] bytes = new byte[random.Next(0, 64)];
                random.NextBytes(bytes);
                // Mostly printable bytes with line ends and separators, so lines and pairs occur.
                for (int j = 0; j < bytes.Length; ++j)
                    if (bytes[j] % 4 != 0)
                        bytes[j] = (byte)alphabet[bytes[j] % alphabet.Length];
                pairs += new UILineReader(bytes).ReadTable().Count;
            }
            Check.True(pairs > 0, "some pairs were read");
        }
    }
}
