/// The fixed texts of the UI kit shared between its parts and the game's data: literal formats and
/// separators, batch and mesh names, log messages, the UI shaders' names and suffixes and the
/// property the clip variants read.
public static class UIKitNames
{
    /// Six zero-padded upper-case hexadecimal digits.
    public const string Hex24Format = "X6";
    public const string BinaryGroupSeparator = " ";

    public const string MeshNamePrefixA = "UIMesh A ";
    public const string MeshNamePrefixB = "UIMesh B ";
    public const string BatchNamePrefix = "UIBatch (";
    public const string BatchNameSuffix = ")";
    public const string BadQuadBufferMessage = "UI batch geometry is not whole quads with matching texture coordinates and colours; vertices: ";
    public const string TooManyVerticesMessage = "UI batch has too many vertices for one mesh: ";

    /// The clip variants of a UI shader are named after it with these suffixes.
    public const string MaskShaderSuffix = " (Mask)";
    public const string FeatherShaderSuffix = " (Feather)";
    public const string DepthShaderName = "Quarn/UI Depth";
    /// The shader a textured quad draws with when it makes its own material.
    public const string TextureShaderName = "Quarn/UI";
    public const string ClipSharpnessProperty = "_ClipSharpness";

    public const string LayerMismatchWarning = "UI widget moved to its panel's layer";
    public const string NoPanelRootMessage = "UI widget ";
    public const string NoPanelRootHint = " has no panel above it: a widget must sit below the object of its panel";
    public const string UntrackedWidgetMessage = "UI panel draws a widget it does not track: ";
    public const string PathSeparator = "/";
    public const string PathQuote = "\"";
    public const string ParentChangedMessage = "OnParentChanged";

    public const string DefaultSpriteName = "Sprite";
    public const string AtlasUnitsNeedTextureMessage = "UI atlas rectangle units can only change with a material and a texture";
    /// Shaders whose names hold this expect premultiplied vertex colours.
    public const string PremultipliedMarker = "Premultiplied";
    public const string RepeatTileWarningHead = "UI repeat sprite ";
    public const string RepeatTileWarningTail = " has a tile under one hundredth of its size; drawn as one stretched quad";

    public const string ViewDraggerNeedsBoundsMessage = " has a view dragger without a bounds root: set the transform whose widgets the view must show";
    public const string BroadcastWithoutArgumentMessage = "UI root broadcast needs an argument";
    public const string PixelCameraUnderRootWarning = "A pixel orthographic camera under a UI screen root is switched off; the root scales the UI for a camera of size 1";

    /// The event messages the event camera sends by name; receivers implement methods of these names.
    public const string PressMessage = "OnPressStateChanged";
    public const string ClickMessage = "OnClicked";
    public const string DoubleClickMessage = "OnDoubleClicked";
    public const string HoverMessage = "OnHoverStateChanged";
    public const string SelectionMessage = "OnSelectionChanged";
    public const string DragMessage = "OnDragMoved";
    public const string DropMessage = "OnDropReceived";
    public const string TextMessage = "OnTextTyped";
    public const string ScrollMessage = "OnScrollWheel";
    public const string KeyMessage = "OnKeyPressed";
    public const string TooltipMessage = "OnTooltipRequest";
    public const string SubmitMessage = "OnSubmitted";
    /// Sent by the text input field to its own object after each change made from typed text.
    public const string InputTextChangedMessage = "OnInputTextChanged";
    public const string ScrollAxis = "Mouse ScrollWheel";
    public const string VerticalAxis = "Vertical";
    public const string HorizontalAxis = "Horizontal";

    /// Text: the mask shown for each character of a masked text, the character whose metrics place
    /// engine-font glyphs on their line, the error of printing with a font that has no glyphs, and
    /// the break the text log puts between its lines.
    public const string PasswordMask = "*";
    public const string BaselineProbeText = "j";
    public const char BaselineProbeChar = 'j';
    public const string InvalidFontMessage = "UI text font has no glyphs and no engine font: nothing is printed";
    public const string LogLineBreak = "\n";
    public const string SubstituteLoopWarning = "UI text font substitute refused: its substitutes lead back to this font";

    /// The text input field: the caret shown after the text while editing and the line break Enter
    /// adds to a multi-line field; the character filter's decimal point and apostrophe.
    public const string InputCaret = "|";
    public const string InputLineBreak = "\n";
    public const string DecimalPoint = ".";
    public const string Apostrophe = "'";
    public const string FilterWithoutFieldWarning = "UI character filter has no text input field on its object to filter for";
    public const string UpdaterObjectName = "_UIUpdateManager";
    public const string DebugObjectName = "_UIKitDebug";
    public const string NothingToTintWarning = " has nothing to tint: no widget, renderer or light";
    /// The preference key of the effects volume and the engine's non-public clipboard property.
    public const string EffectsVolumeKey = "UIKitEffectsVolume";
    public const string CopyBufferPropertyName = "systemCopyBuffer";
    /// The tick box's state message, which the play triggers also answer.
    public const string CheckedMessage = "OnCheckedChanged";
    /// Key-equals-value texts: comment lines start with "//"; the two characters \ n in a value
    /// read as a line feed.
    public const string CommentPrefix = "//";
    public const string EscapeSequence = "\\n";
    public const string EscapeReplacement = "\n";
    /// The localization table: its preference, the language used when none is stored, the object
    /// made on demand, the suffix of platform-specific keys and the message of a language change.
    public const string LanguagePreferenceKey = "UIKitLanguage";
    public const string DefaultLanguageName = "English";
    public const string LanguageObjectName = "_UILanguageTable";
    public const string PlatformKeySuffix = " Mobile";
    public const string LanguageChangedMessage = "OnLanguageChanged";
    /// The value slider's change message (the volume slider's receiver has this name) and warnings.
    public const string SliderValueMessage = "OnSliderValueChanged";
    public const string MissingBarWarning = "UI value slider has neither a foreground bar nor a box collider to size it";
    public const string UnsupportedFillWarning = "UI value slider thumb cannot follow a swept fill; only across and upward fills place it";
    public const string MissingAudioSourceError = "UI volume tween has no audio source on its object or its children";
    /// The drop-down list: its default selection message, the name of the open list's object and the
    /// warning when the highlight sprite is missing; the picker's message for a picked language.
    public const string ListSelectionMessage = "OnListSelection";
    public const string DropDownListObjectName = "Drop-down List";
    public const string MissingHighlightWarning = "UI drop-down list highlight sprite not found in its atlas; the list is not opened: ";
    public const string LanguagePickedMessage = "OnLanguagePicked";
    /// Saved choices of drop-down lists and tick boxes are stored under this prefix and the object's
    /// name when they have no key of their own.
    public const string SavedChoiceKeyPrefix = "UIKitChoice ";
}
