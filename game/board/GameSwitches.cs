using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using QuarnEngine;

// Test tooling, read from the player's command line so a game can be checked from outside:
//   -game-seed N     seeds the board's generator with N (decimal or 0x hex, may be negative)
//   -game-board B    starts the game from the 16 cells B (comma-separated, rows top to bottom,
//                    each left to right, -1 empty) in place of the two random tiles
//   -start-game      opens the game scene at start, as the title's start button does
//   -game-log        the board's log lines (none without it, so a player's terminal stays quiet):
//                    one after the start tiles and after each accepted move once its new tile is
//                    written (LOG), one when the game-over bonus has been added (FINAL), the
//                    game-time moments of the turn flow and of pause and resume (TIME), and what
//                    the game-over panel shows (PANEL), each once.
public static class GameSwitches
{
    static string[] arguments;
    static bool startGameTaken;

    static string[] Arguments()
    {
        if (arguments == null)
        {
            try
            {
                arguments = Environment.GetCommandLineArgs();
            }
            catch (Exception)
            {
                arguments = new string[0];
            }
        }
        return arguments;
    }

    // The argument after "-" + name (letter case ignored), or null.
    static string ValueOf(string name)
    {
        string[] args = Arguments();
        for (int i = 0; i < args.Length; i++)
            if (string.Equals(args[i], "-" + name, StringComparison.OrdinalIgnoreCase))
                return i + 1 < args.Length ? args[i + 1] : null;
        return null;
    }

    // True when -game-log was given: the board's checks read its LOG, FINAL, TIME and PANEL lines.
    public static bool Logging()
    {
        return Has("game-log");
    }

    static bool Has(string name)
    {
        foreach (string a in Arguments())
            if (string.Equals(a, "-" + name, StringComparison.OrdinalIgnoreCase))
                return true;
        return false;
    }

    // Replaces the command line (tests).
    public static void SetArgumentsForTesting(string[] args)
    {
        arguments = args;
        startGameTaken = false;
    }

    public static bool ParseInt(string text, out int value)
    {
        value = 0;
        if (string.IsNullOrEmpty(text))
            return false;
        bool negative = text.StartsWith("-");
        string digits = negative ? text.Substring(1) : text;
        if (digits.StartsWith("0x") || digits.StartsWith("0X"))
        {
            uint bits;
            if (!uint.TryParse(digits.Substring(2), NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture, out bits))
                return false;
            value = negative ? unchecked(-(int)bits) : unchecked((int)bits);
            return true;
        }
        return int.TryParse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out value);
    }

    public static bool TryGetSeed(out int seed)
    {
        seed = 0;
        string text = ValueOf("game-seed");
        if (text == null)
            return false;
        if (ParseInt(text, out seed))
            return true;
        Debug.LogWarning("GameBoard: -game-seed takes an int, not '" + text + "'");
        return false;
    }

    // The 16 cells given by -game-board, or null when the switch is absent or malformed.
    public static int[] StartBoard()
    {
        string text = ValueOf("game-board");
        if (text == null)
            return null;
        string[] parts = text.Split(',');
        int[] cells = new int[16];
        bool good = parts.Length == 16;
        for (int i = 0; good && i < 16; i++)
            good = int.TryParse(parts[i], NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out cells[i]) &&
                   (cells[i] == -1 || (cells[i] >= 2 && cells[i] <= (1 << 17) && (cells[i] & (cells[i] - 1)) == 0));
        if (good)
            return cells;
        Debug.LogWarning("GameBoard: -game-board takes 16 comma-separated cells (-1 or a power of two from 2)");
        return null;
    }

    // True once per process when -start-game was given: the title then opens the game at start.
    public static bool TakeStartGame()
    {
        if (startGameTaken || !Has("start-game"))
            return false;
        startGameTaken = true;
        return true;
    }

    public static string Board(GameBoard board)
    {
        StringBuilder text = new StringBuilder();
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++)
            {
                if (text.Length > 0)
                    text.Append(',');
                text.Append(board.values[x, y].ToString(CultureInfo.InvariantCulture));
            }
        return text.ToString();
    }

    static int moveCount;
    static readonly string[] DirectionLetters = { "U", "R", "D", "L" };

    public static void LogStart(GameBoard board)
    {
        moveCount = 0;
        if (!Logging())
            return;
        Debug.Log("LOG n=0 dir=- result=start score=" + GameGlobals.score + " state=" + GameGlobals.state + " board=" + Board(board));
    }

    public static void LogMove(GameBoard board, int direction)
    {
        moveCount++;
        if (!Logging())
            return;
        string letter = direction >= 0 && direction < 4 ? DirectionLetters[direction] : "-";
        Debug.Log("LOG n=" + moveCount + " dir=" + letter + " result=moved spawn=" + board.lastSpawnX + "," + board.lastSpawnY + "," +
                  board.lastSpawnValue + " score=" + GameGlobals.score + " state=" + GameGlobals.state + " board=" + Board(board));
    }

    // A moment of the turn flow in game time, for checks of its timeline.
    public static void LogTime(string what)
    {
        if (!Logging())
            return;
        Debug.Log("TIME " + what + " t=" + Time.time.ToString("F3", CultureInfo.InvariantCulture) + " frame=" + Time.frameCount);
    }

    // The number a display shows, read back from its digit objects: the sprite names of the slots
    // in view (not parked), left to right, without the display's prefix; "-" when none is in view.
    public static string ShownDigits(NumberDisplay display)
    {
        if (display == null)
            return "-";
        List<KeyValuePair<float, string>> shown = new List<KeyValuePair<float, string>>();
        for (int i = 0; i < display.slots.Length; i++)
        {
            GameObject slot = display.slots[i];
            // Parked slots sit at the hidden position, far off every screen.
            if (slot == null || slot.transform.position.x > NumberDisplay.HiddenPosition.x / 2f)
                continue;
            SkSpriteEntry definition = display.slotSprites[i] != null ? display.slotSprites[i].GetCurrentDefinition() : null;
            string name = definition != null ? definition.name : "?";
            if (name.StartsWith(display.spritePrefix, StringComparison.Ordinal))
                name = name.Substring(display.spritePrefix.Length);
            shown.Add(new KeyValuePair<float, string>(slot.transform.localPosition.x, name));
        }
        if (shown.Count == 0)
            return "-";
        shown.Sort((a, b) => a.Key.CompareTo(b.Key));
        StringBuilder text = new StringBuilder();
        foreach (KeyValuePair<float, string> digit in shown)
            text.Append(digit.Value);
        return text.ToString();
    }

    // What the game-over panel shows: its two displays' digits and whether the new-best marker is on.
    public static void LogPanel(GameOverPanel panel)
    {
        if (!Logging())
            return;
        Debug.Log("PANEL best=" + ShownDigits(panel.bestDisplay != null ? panel.bestDisplay.GetComponent<NumberDisplay>() : null) +
                  " score=" + ShownDigits(panel.scoreDisplay != null ? panel.scoreDisplay.GetComponent<NumberDisplay>() : null) +
                  " newBest=" + (panel.newBestMarker != null && panel.newBestMarker.activeInHierarchy ? 1 : 0));
    }

    public static void LogFinal(GameBoard board)
    {
        if (!Logging())
            return;
        Debug.Log("FINAL state=" + GameGlobals.state + " score=" + GameGlobals.score + " board=" + Board(board));
    }
}
