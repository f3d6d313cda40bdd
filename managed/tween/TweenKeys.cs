/// Every text the tween library reads or writes in an argument table: the keys, the kind and
/// method texts, and the callback suffixes. The game's scripts use the same constants. Keys are
/// lower case because the normaliser lower-cases a table's keys before any lookup.
public static class TweenKeys
{
    /// The tween's ID; Attach gives a table without one a new GUID text.
    public const string id = "id";
    /// The game object the tween runs on (Attach sets it); also the suffix of a callback's receiver key, as in "oncompletetarget".
    public const string target = "target";
    /// The tween's kind text, one of the constants whose names end in Kind; the entry points set it.
    public const string kind = "type";
    /// The tween's method text within its kind, one of the constants whose names end in Method; the entry points set it.
    public const string method = "method";
    /// A name the caller gives a tween, so that StopTweensNamed can find it.
    public const string name = "name";
    /// The run's length in seconds (default 1); a follow form takes 0.05 of it as its smoothing time.
    public const string duration = "time";
    /// Seconds to wait before the run begins, and again before each loop's restart (default 0).
    public const string delay = "delay";
    /// The easing: a HashTween.EaseType or its name in any case (default ExponentialOut; Linear for the value, colour and audio entries).
    public const string ease = "easetype";
    /// What follows a run: a HashTween.LoopKind or its name in any case (default None).
    public const string loop = "looptype";
    /// The material colour property a colour tween reads and writes on a renderer: a HashTween.ColorProperty or its name (default _Color).
    public const string colorProperty = "namedcolorvalue";
    /// The axes of relative moves and turns, rotation shakes and punches: a TransformSpace or its name (default the object's own axes).
    public const string space = "space";
    /// True to move and turn in the parent's space (local position and rotation) instead of the world's (default false).
    public const string local = "islocal";
    /// True to advance the run by real time instead of the frame time, so the time scale does not slow it (default false).
    public const string realTime = "ignoretimescale";
    /// Units per second (degrees per second for turns): a move, scale, turn or float or vector value tween then lasts its distance over this speed; a speed of 0 or less is ignored.
    public const string speed = "speed";
    /// The Vector3 of a relative move, scale, turn, shake or punch; for a colour tween or a screen fade, the alpha.
    public const string amount = "amount";
    /// A move's position: a Vector3, or a Transform whose position is taken.
    public const string position = "position";
    /// A turn's Euler angles in degrees: a Vector3, or a Transform whose angles are taken.
    public const string rotation = "rotation";
    /// A scale: a Vector3, or a Transform whose local scale is taken.
    public const string scale = "scale";
    /// The x axis alone of a position, scale, rotation or amount, read when the whole Vector3 key is absent.
    public const string x = "x";
    /// The y axis alone of a position, scale, rotation or amount, read when the whole Vector3 key is absent.
    public const string y = "y";
    /// The z axis alone of a position, scale, rotation or amount, read when the whole Vector3 key is absent.
    public const string z = "z";
    /// A colour tween's target colour.
    public const string color = "color";
    /// The red channel alone of a colour tween's target, read when there is no colour key.
    public const string r = "r";
    /// The green channel alone of a colour tween's target, read when there is no colour key.
    public const string g = "g";
    /// The blue channel alone of a colour tween's target, read when there is no colour key.
    public const string b = "b";
    /// The alpha channel alone of a colour tween's target, read when there is no colour key.
    public const string a = "a";
    /// A colour tween's target alpha; the amount key wins when both are given.
    public const string alpha = "alpha";
    /// False keeps a colour tween or FollowColor off the target's children (default true).
    public const string includeChildren = "includechildren";
    /// The audio source's target volume.
    public const string volume = "volume";
    /// The audio source's target pitch.
    public const string pitch = "pitch";
    /// The AudioSource an audio or one-shot sound tween drives, in place of the target's own.
    public const string audioSource = "audiosource";
    /// The AudioClip a one-shot sound tween plays.
    public const string audioClip = "audioclip";
    /// A point (Vector3) or Transform to face: the look kind's target, and what a move, shake or punch keeps turning toward while it runs.
    public const string lookTarget = "looktarget";
    /// The up vector a turn toward a look target keeps (default Vector3.up).
    public const string up = "up";
    /// Limits a turn toward a look target to one axis: "x", "y" or "z".
    public const string axis = "axis";
    /// The points (a Vector3[] or a Transform[], at least two) a move runs along, as a curve through them.
    public const string path = "path";
    /// False starts a path move at the path's first point instead of curving in from where the object stands (default true).
    public const string moveToPath = "movetopath";
    /// True turns a moving object to face the way it goes.
    public const string orientToPath = "orienttopath";
    /// How far ahead on the path, as a fraction of the run, a path move with orienttopath looks (default 0.05).
    public const string lookAhead = "lookahead";
    /// The time in seconds of the turn toward a look target, used in place of "time" (0.05 of it is the smoothing time).
    public const string lookTime = "looktime";
    /// The value tween's start value.
    public const string from = "from";
    /// The value tween's end value.
    public const string to = "to";
    /// Marks the copy of a colour tween made for a child of its target; such copies fire no callbacks.
    public const string isChild = "ischild";
    /// The name of the method sent when a run begins (after the delay, and again at each loop).
    public const string onStart = "onstart";
    /// The name of the method sent on every frame of a run; a value tween hands it the current value.
    public const string onUpdate = "onupdate";
    /// The name of the method sent when a run ends (at each loop too).
    public const string onComplete = "oncomplete";
    /// Suffix of a callback's argument key: "oncompleteparams" carries the on-complete argument.
    public const string parameterSuffix = "params";
    /// The value tween's current value: the on-update callback's argument key.
    public const string currentValue = onUpdate + parameterSuffix;

    // Kinds.
    /// The value kind: eases a float, Vector2, Vector3, Color or Rect and hands it to the on-update callback.
    public const string valueKind = "value";
    /// The colour kind: a GUI texture's, GUI text's, renderer's materials' or light's colour.
    public const string colorKind = color;
    /// The audio kind: an audio source's volume and pitch.
    public const string audioKind = "audio";
    /// The move kind: the position, to a point, by an amount or along a path.
    public const string moveKind = "move";
    /// The scale kind: the local scale.
    public const string scaleKind = scale;
    /// The rotate kind: the rotation, to angles or by an amount.
    public const string rotateKind = "rotate";
    /// The shake kind: random offsets that die down over the run.
    public const string shakeKind = "shake";
    /// The punch kind: a knock that springs back (see HashTween.PunchCurve).
    public const string punchKind = "punch";
    /// The look kind: a turn to face a look target.
    public const string lookKind = "look";
    /// The one-shot sound kind: plays a clip once; it takes no method.
    public const string oneShotSoundKind = "stab";

    // Methods.
    /// To a target value: the method of the to and from entries.
    public const string toMethod = to;
    /// By an amount: moves along the chosen axes, multiplies the scale, or turns by whole turns.
    public const string byMethod = "by";
    /// By an amount added: moves along the chosen axes, adds to the scale, or turns by degrees.
    public const string addMethod = "add";
    /// A value tween of a float.
    public const string floatMethod = "float";
    /// A value tween of a Vector2.
    public const string vector2Method = "vector2";
    /// A value tween of a Vector3.
    public const string vector3Method = "vector3";
    /// A value tween of a Color.
    public const string colorMethod = color;
    /// A value tween of a Rect.
    public const string rectMethod = "rect";
    /// The shake or punch of the position.
    public const string positionMethod = position;
    /// The shake or punch of the rotation.
    public const string rotationMethod = rotation;
    /// The shake or punch of the scale.
    public const string scaleMethod = scale;
}
