using QuarnEngine;

/// What a UICharacterFilter lets into its field.
public enum CharacterFilterKind
{
    /// Every character, unchanged.
    Any = 0,
    /// Digits, and a minus sign as the first character.
    Integer = 1,
    /// Digits, a minus sign as the first character and one decimal point.
    Decimal = 2,
    /// ASCII letters and digits.
    LettersAndDigits = 3,
    /// ASCII lower-case letters and digits; upper-case letters come in lowered.
    LowercaseId = 4,
    /// Capitalised words split by single spaces, with at most one apostrophe (not after a space): a letter after a space or at the start is raised, a later one lowered, except right after the apostrophe.
    PersonName = 5,
}

/// Restricts what can be typed into the text input field on the same object: at start it becomes
/// the field's character filter. It works on one UTF-16 code unit at a time and knows only ASCII
/// letters and digits.
public class UICharacterFilter : MonoBehaviour
{
    /// What the filter lets through; Any (the default) passes every character, and so does a disabled filter.
    public CharacterFilterKind filterKind = CharacterFilterKind.Any;

    void Start()
    {
        Attach();
    }

    /// Makes Validate the character filter of the UIInputField on the same object (Start does this); without a field it logs a warning and does nothing.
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
