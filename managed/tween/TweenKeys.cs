/// Every text the tween library reads or writes in an argument table: the keys, the kind and
/// method texts, and the callback suffixes. The game's scripts use the same constants. Keys are
/// lower case because the normaliser lower-cases a table's keys before any lookup.
public static class TweenKeys
{
    public const string id = "id";
    public const string target = "target";
    public const string kind = "type";
    public const string method = "method";
    public const string name = "name";
    public const string duration = "time";
    public const string delay = "delay";
    public const string ease = "easetype";
    public const string loop = "looptype";
    public const string colorProperty = "namedcolorvalue";
    public const string space = "space";
    public const string local = "islocal";
    public const string realTime = "ignoretimescale";
    public const string speed = "speed";
    public const string amount = "amount";
    public const string position = "position";
    public const string rotation = "rotation";
    public const string scale = "scale";
    public const string x = "x";
    public const string y = "y";
    public const string z = "z";
    public const string color = "color";
    public const string r = "r";
    public const string g = "g";
    public const string b = "b";
    public const string a = "a";
    public const string alpha = "alpha";
    public const string includeChildren = "includechildren";
    public const string volume = "volume";
    public const string pitch = "pitch";
    public const string audioSource = "audiosource";
    public const string audioClip = "audioclip";
    public const string lookTarget = "looktarget";
    public const string up = "up";
    public const string axis = "axis";
    public const string path = "path";
    public const string moveToPath = "movetopath";
    public const string orientToPath = "orienttopath";
    public const string lookAhead = "lookahead";
    public const string lookTime = "looktime";
    public const string from = "from";
    public const string to = "to";
    public const string isChild = "ischild";
    public const string onStart = "onstart";
    public const string onUpdate = "onupdate";
    public const string onComplete = "oncomplete";
    /// Suffix of a callback's argument key: "oncompleteparams" carries the on-complete argument.
    public const string parameterSuffix = "params";
    /// The value tween's current value: the on-update callback's argument key.
    public const string currentValue = onUpdate + parameterSuffix;

    /// Kinds.
    public const string valueKind = "value";
    public const string colorKind = color;
    public const string audioKind = "audio";
    public const string moveKind = "move";
    public const string scaleKind = scale;
    public const string rotateKind = "rotate";
    public const string shakeKind = "shake";
    public const string punchKind = "punch";
    public const string lookKind = "look";
    public const string oneShotSoundKind = "stab";

    /// Methods.
    public const string toMethod = to;
    public const string byMethod = "by";
    public const string addMethod = "add";
    public const string floatMethod = "float";
    public const string vector2Method = "vector2";
    public const string vector3Method = "vector3";
    public const string colorMethod = color;
    public const string rectMethod = "rect";
    public const string positionMethod = position;
    public const string rotationMethod = rotation;
    public const string scaleMethod = scale;
}
