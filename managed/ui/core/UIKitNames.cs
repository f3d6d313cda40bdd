/// The fixed texts of the UI kit shared between its parts and the game's data: literal formats and
/// separators, batch and mesh names, log messages, the UI shaders' names and suffixes and the
/// property the clip variants read.
public static class UIKitNames
{
    /// Six zero-padded upper-case hexadecimal digits.
    public const string Hex24Format = "X6";
    /// The separator FormatBinary puts between groups of eight bits.
    public const string BinaryGroupSeparator = " ";

    /// The name of a batch's first mesh, before its material's name.
    public const string MeshNamePrefixA = "UIMesh A ";
    /// The name of a batch's second mesh, before its material's name.
    public const string MeshNamePrefixB = "UIMesh B ";
    /// The start of a batch object's name, before its material's name.
    public const string BatchNamePrefix = "UIBatch (";
    /// The end of a batch object's name, after its material's name.
    public const string BatchNameSuffix = ")";
    /// The error of a batch upload that is not whole quads, before the vertex count.
    public const string BadQuadBufferMessage = "UI batch geometry is not whole quads with matching texture coordinates and colours; vertices: ";
    /// The error of a batch upload of too many vertices for one mesh, before the vertex count.
    public const string TooManyVerticesMessage = "UI batch has too many vertices for one mesh: ";

    // The clip variants of a UI shader are named after it with these suffixes.
    /// The suffix of a UI shader's masked clip variant.
    public const string MaskShaderSuffix = " (Mask)";
    /// The suffix of a UI shader's feathered clip variant.
    public const string FeatherShaderSuffix = " (Feather)";
    /// The shader of a batch's depth-only pass.
    public const string DepthShaderName = "Quarn/UI Depth";
    /// The shader a textured quad draws with when it makes its own material.
    public const string TextureShaderName = "Quarn/UI";
    /// The colour property the clip variants read the clip edge's sharpness from.
    public const string ClipSharpnessProperty = "_ClipSharpness";

    /// The warning logged when a widget is moved onto its panel's layer.
    public const string LayerMismatchWarning = "UI widget moved to its panel's layer";
    /// The start of the error of a widget with no panel above it, before its path.
    public const string NoPanelRootMessage = "UI widget ";
    /// The end of the error of a widget with no panel above it, after its path.
    public const string NoPanelRootHint = " has no panel above it: a widget must sit below the object of its panel";
    /// The error of a panel asked to draw a widget it does not track, before the widget's path.
    public const string UntrackedWidgetMessage = "UI panel draws a widget it does not track: ";
    /// The separator between the names of an object's path.
    public const string PathSeparator = "/";
    /// The quote around an object's path in messages.
    public const string PathQuote = "\"";
    /// The name of the widget's OnParentChanged method; neither the engine nor the kit sends it.
    public const string ParentChangedMessage = "OnParentChanged";

    /// The name of a new sprite record.
    public const string DefaultSpriteName = "Sprite";
    /// The error of changing an atlas's rectangle units without a material and texture.
    public const string AtlasUnitsNeedTextureMessage = "UI atlas rectangle units can only change with a material and a texture";
    /// Shaders whose names hold this expect premultiplied vertex colours.
    public const string PremultipliedMarker = "Premultiplied";
    /// The start of the warning of a repeat sprite whose tile is too small, before its path.
    public const string RepeatTileWarningHead = "UI repeat sprite ";
    /// The end of the warning of a repeat sprite whose tile is too small, after its path.
    public const string RepeatTileWarningTail = " has a tile under one hundredth of its size; drawn as one stretched quad";

    /// The error of a view dragger without a bounds root, after its object's path.
    public const string ViewDraggerNeedsBoundsMessage = " has a view dragger without a bounds root: set the transform whose widgets the view must show";
    /// The error of a screen root broadcast with a null argument.
    public const string BroadcastWithoutArgumentMessage = "UI root broadcast needs an argument";
    /// The warning logged when a pixel orthographic camera is found under a screen root and
    /// switched off.
    public const string PixelCameraUnderRootWarning = "A pixel orthographic camera under a UI screen root is switched off; the root scales the UI for a camera of size 1";

    // The event messages the event camera sends by name; receivers implement methods of these names.
    /// Sent with true when a pointer presses the object, with false when it lets go.
    public const string PressMessage = "OnPressStateChanged";
    /// Sent when a pointer clicks the object.
    public const string ClickMessage = "OnClicked";
    /// Sent when a pointer clicks the object a second time within 0.35 s.
    public const string DoubleClickMessage = "OnDoubleClicked";
    /// Sent with true when the object comes under the mouse (or is selected with keys), with false
    /// when it leaves.
    public const string HoverMessage = "OnHoverStateChanged";
    /// Sent with true when the object is selected, with false when it loses the selection.
    public const string SelectionMessage = "OnSelectionChanged";
    /// Sent to the pressed object with the pointer's move in pixels while it is dragged.
    public const string DragMessage = "OnDragMoved";
    /// Sent to the object under a dragged pointer when it is let go, with the dragged object.
    public const string DropMessage = "OnDropReceived";
    /// Sent to the selected object with the text typed this frame.
    public const string TextMessage = "OnTextTyped";
    /// Sent to the object under the mouse with the wheel's amount.
    public const string ScrollMessage = "OnScrollWheel";
    /// Sent to the selected object with an arrow key, Tab or Escape pressed (axes count as arrows).
    public const string KeyMessage = "OnKeyPressed";
    /// Sent with true when the object's tooltip should show, with false when it should hide.
    public const string TooltipMessage = "OnTooltipRequest";
    /// Sent by a text input field with its text when the text is submitted.
    public const string SubmitMessage = "OnSubmitted";
    /// Sent by the text input field to its own object after each change made from typed text.
    public const string InputTextChangedMessage = "OnInputTextChanged";
    /// The input axis the event camera reads as the mouse wheel by default.
    public const string ScrollAxis = "Mouse ScrollWheel";
    /// The input axis the event camera reads as up and down by default.
    public const string VerticalAxis = "Vertical";
    /// The input axis the event camera reads as left and right by default.
    public const string HorizontalAxis = "Horizontal";

    // Text: the mask shown for each character of a masked text, the character whose metrics place
    // engine-font glyphs on their line, the error of printing with a font that has no glyphs, and
    // the break the text log puts between its lines.
    /// The character shown for each character of a masked text.
    public const string PasswordMask = "*";
    /// The text whose metrics place engine-font glyphs on their line.
    public const string BaselineProbeText = "j";
    /// The character whose metrics place engine-font glyphs on their line.
    public const char BaselineProbeChar = 'j';
    /// The error of printing with a font that has no glyphs and no engine font.
    public const string InvalidFontMessage = "UI text font has no glyphs and no engine font: nothing is printed";
    /// The break the text log puts between its lines.
    public const string LogLineBreak = "\n";
    /// The warning of a font substitute refused because its substitutes lead back to the font.
    public const string SubstituteLoopWarning = "UI text font substitute refused: its substitutes lead back to this font";

    // The text input field: the caret shown after the text while editing and the line break Enter
    // adds to a multi-line field; the character filter's decimal point and apostrophe.
    /// The caret shown after the text of an input field while it is edited.
    public const string InputCaret = "|";
    /// The line break Enter adds to a multi-line input field.
    public const string InputLineBreak = "\n";
    /// The decimal point the character filter lets in once.
    public const string DecimalPoint = ".";
    /// The apostrophe the character filter lets in once in a name.
    public const string Apostrophe = "'";
    /// The warning of a character filter with no text input field on its object.
    public const string FilterWithoutFieldWarning = "UI character filter has no text input field on its object to filter for";
    /// The name of the object the update manager is made on.
    public const string UpdaterObjectName = "_UIUpdateManager";
    /// The name of the object the kit's debug display is made on.
    public const string DebugObjectName = "_UIKitDebug";
    /// The warning of a tint reaction with nothing to tint, after its object's path.
    public const string NothingToTintWarning = " has nothing to tint: no widget, renderer or light";
    // The preference key of the effects volume and the engine's non-public clipboard property.
    /// The preference key the effects volume is stored under.
    public const string EffectsVolumeKey = "UIKitEffectsVolume";
    /// The name of the engine's non-public clipboard property: the copy buffer its text fields
    /// share (the host's clipboard where it has one, else kept in the process).
    public const string CopyBufferPropertyName = "copyBuffer";
    /// The tick box's state message, which the play triggers also answer.
    public const string CheckedMessage = "OnCheckedChanged";
    // Key-equals-value texts: comment lines start with "//"; the two characters \ n in a value
    // read as a line feed.
    /// The start of a comment line in a key-equals-value text.
    public const string CommentPrefix = "//";
    /// The two characters backslash and n, read in a key-equals-value text's value as a line feed.
    public const string EscapeSequence = "\\n";
    /// The line feed an escape in a key-equals-value text's value becomes.
    public const string EscapeReplacement = "\n";
    // The localization table: its preference, the language used when none is stored, the object
    // made on demand, the suffix of platform-specific keys and the message of a language change.
    /// The preference key the chosen language is stored under.
    public const string LanguagePreferenceKey = "UIKitLanguage";
    /// The language used when none is stored.
    public const string DefaultLanguageName = "English";
    /// The name of the object the localization table is made on when needed.
    public const string LanguageObjectName = "_UILanguageTable";
    /// The suffix of a localization key's platform-specific variant, looked up first.
    public const string PlatformKeySuffix = " Mobile";
    /// The message broadcast to the screen roots when the language changes.
    public const string LanguageChangedMessage = "OnLanguageChanged";
    // The value slider's change message (the volume slider's receiver has this name) and warnings.
    /// The message a value slider sends when its value changes.
    public const string SliderValueMessage = "OnSliderValueChanged";
    /// The warning of a value slider with neither a foreground bar nor a box collider.
    public const string MissingBarWarning = "UI value slider has neither a foreground bar nor a box collider to size it";
    /// The warning of a value slider whose thumb cannot follow a swept fill.
    public const string UnsupportedFillWarning = "UI value slider thumb cannot follow a swept fill; only across and upward fills place it";
    /// The error of a volume tween without an audio source on its object or its children.
    public const string MissingAudioSourceError = "UI volume tween has no audio source on its object or its children";
    // The drop-down list: its default selection message, the name of the open list's object and the
    // warning when the highlight sprite is missing; the picker's message for a picked language.
    /// The message a drop-down list sends by default when a choice is picked.
    public const string ListSelectionMessage = "OnListSelection";
    /// The name of an open drop-down list's object.
    public const string DropDownListObjectName = "Drop-down List";
    /// The warning of a drop-down list whose highlight sprite is not in its atlas, before the
    /// sprite's name.
    public const string MissingHighlightWarning = "UI drop-down list highlight sprite not found in its atlas; the list is not opened: ";
    /// The message the language picker's list sends when a language is picked.
    public const string LanguagePickedMessage = "OnLanguagePicked";
    /// Saved choices of drop-down lists and tick boxes are stored under this prefix and the object's
    /// name when they have no key of their own.
    public const string SavedChoiceKeyPrefix = "UIKitChoice ";
}
