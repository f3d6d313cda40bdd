using System.Globalization;
using QuarnEngine;

// Named integer settings kept as secure values: a spendable counter, a single value and two
// indexed families (key = prefix followed by the decimal index).
public class GameSettings : MonoBehaviour
{
    public static string counterKey = "game.counter";
    public static int counterCache = -1;
    public static string indexedKeyA = "game.slotA.";
    public static string singleKey = "game.single";
    public static string indexedKeyB = "game.slotB.";

    public static int GetValue(string key)
    {
        return SecurePrefs.GetInt(key);
    }

    public static void SetValue(string key, int value)
    {
        SecurePrefs.SetInt(key, value);
    }

    public static int LoadCounter()
    {
        counterCache = SecurePrefs.GetInt(counterKey);
        return counterCache;
    }

    public static bool AddToCounter(int n)
    {
        if (counterCache == -1)
            LoadCounter();
        counterCache += n;
        SecurePrefs.SetInt(counterKey, counterCache);
        return true;
    }

    public static bool SpendFromCounter(int n)
    {
        if (counterCache == -1)
            LoadCounter();
        if (counterCache - n < 0)
            return false;
        counterCache -= n;
        SecurePrefs.SetInt(counterKey, counterCache);
        return true;
    }

    static string Indexed(string prefix, int i)
    {
        return prefix + i.ToString(CultureInfo.InvariantCulture);
    }

    public static int GetIndexedA(int i) { return SecurePrefs.GetInt(Indexed(indexedKeyA, i)); }
    public static void SetIndexedA(int i, int v) { SecurePrefs.SetInt(Indexed(indexedKeyA, i), v); }
    public static int GetSingle() { return SecurePrefs.GetInt(singleKey); }
    public static void SetSingle(int v) { SecurePrefs.SetInt(singleKey, v); }
    public static int GetIndexedB(int i) { return SecurePrefs.GetInt(Indexed(indexedKeyB, i)); }
    public static void SetIndexedB(int i, int v) { SecurePrefs.SetInt(Indexed(indexedKeyB, i), v); }
}
