using QuarnEngine;

public enum CharacterFilterKind
{
    Any = 0,
    Integer = 1,
    Decimal = 2,
    LettersAndDigits = 3,
    LowercaseId = 4,
    PersonName = 5,
}

/// Restricts what can be typed into the text input field on the same object: at start it becomes
/// the field's character filter. It works on one UTF-16 code unit at a time and knows only ASCII
/// letters and digits.
public class UICharacterFilter : MonoBehaviour
{
    public CharacterFilterKind filterKind = CharacterFilterKind.Any;

    void Start()
    {
        Attach();
    }

    public void Attach()
    {
        UIInputField field = GetComponent<UIInputField>();
        if (field == null)
        {
            Debug.LogWarning(UIKitNames.FilterWithoutFieldWarning, this);
            return;
        }
        field.charFilter = Validate;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
    static bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

    /// The character to insert after text, or 0 to refuse it.
    public char Validate(string text, char c)
    {
        if (filterKind == CharacterFilterKind.Any || !enabled)
            return c;
        if (text == null)
            text = "";
        switch (filterKind)
        {
            case CharacterFilterKind.Integer:
                return IsDigit(c) || (c == '-' && text.Length == 0) ? c : (char)0;
            case CharacterFilterKind.Decimal:
                if (IsDigit(c) || (c == '-' && text.Length == 0))
                    return c;
                return c == '.' && !text.Contains(UIKitNames.DecimalPoint) ? c : (char)0;
            case CharacterFilterKind.LettersAndDigits:
                return IsUpper(c) || IsLower(c) || IsDigit(c) ? c : (char)0;
            case CharacterFilterKind.LowercaseId:
                if (IsUpper(c))
                    return (char)(c + 32);
                return IsLower(c) || IsDigit(c) ? c : (char)0;
            case CharacterFilterKind.PersonName:
                return ValidateName(text, c);
            default:
                return (char)0;
        }
    }

    // Capitalised words separated by single spaces, with at most one apostrophe, not after a space.
    static char ValidateName(string text, char c)
    {
        char last = text.Length > 0 ? text[text.Length - 1] : ' ';
        bool afterSpace = last == ' ';
        bool afterApostrophe = last == '\'';
        if (IsLower(c))
            return afterSpace ? (char)(c - 32) : c;
        if (IsUpper(c))
            return afterSpace || afterApostrophe ? c : (char)(c + 32);
        if (c == '\'')
            return afterSpace || afterApostrophe || text.Contains(UIKitNames.Apostrophe) ? (char)0 : c;
        if (c == ' ')
            return afterSpace || afterApostrophe ? (char)0 : c;
        return (char)0;
    }
}
