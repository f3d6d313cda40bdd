// The API reference generator's fixture: members of every shape whose documentation ID the
// compiler spells in its own way (generic methods and types, ref and out parameters, arrays,
// params, operators, conversions, indexers, nested types, a type outside every namespace), each with a /// comment the page must
// show, and classes with and without a constructor of their own (tests/check_apiref.py).
using System.Collections.Generic;
using QuarnEngine;

/// Summary of Loose, a class outside every namespace.
public class Loose
{
    /// Summary of Loose.Count.
    public int Count = 1;

    /// Summary of Loose.Add.
    public void Add(Loose other) { Count += other.Count; }
}

namespace Fixture
{
    /// A box of one value. It has a second sentence.
    public class Box<T>
    {
        /// Box summary of the constructor.
        public Box(T value) { Value = value; }

        /// Box summary of Value.
        public T Value;

        /// Box summary of Map.
        public Box<U> Map<U>(System.Func<T, U> f) { return new Box<U>(f(Value)); }
    }

    /// Shapes summary.
    public struct Shapes
    {
        /// Summary of Swap.
        public static void Swap(ref int a, ref int b) { int t = a; a = b; b = t; }

        /// Summary of TryRead.
        public static bool TryRead(string text, out float value) { return float.TryParse(text, out value); }

        /// Summary of Sum.
        public static int Sum(params int[] values) { int s = 0; foreach (int v in values) s += v; return s; }

        /// Summary of Grid.
        public static float Grid(float[,] cells, List<Vector3> points) { return cells.Length + points.Count; }

        /// Summary of Get.
        public static T Get<T>(string key, T fallback = default(T)) { return fallback; }

        /// Summary of the indexer.
        public int this[int index] { get { return index; } }

        /// Summary of plus.
        public static Shapes operator +(Shapes a, Shapes b) { return a; }

        /// Summary of the conversion.
        public static implicit operator int(Shapes s) { return 0; }

        /// Summary of Inner.
        public class Inner
        {
            /// Summary of Inner.Depth.
            public int Depth { get; protected set; }
        }

        /// Never listed: the member of an internal class.
        internal class Hidden
        {
            /// Summary of Hidden.Secret.
            public int Secret = 1;
        }
    }

    /// Summary of Mode.
    public enum Mode
    {
        /// Summary of Off.
        Off = 0,
        /// Summary of On.
        On = 2,
    }

    /// Summary of FixturePad: a component.
    public class FixturePad : Component
    {
        /// Summary of width.
        public float width { get { return 0; } }
    }

    /// Summary of FixtureScript: a script.
    public class FixtureScript : MonoBehaviour
    {
        /// Summary of speed.
        public float speed = 1;
    }

    public class Undocumented
    {
        public void Nothing() { }

        ~Undocumented() { }
    }

    /// Summary of Plain: it declares no constructor.
    public class Plain
    {
        /// Summary of Plain.Count.
        public int Count = 3;

        /// Summary of Plain.Items.
        public List<int> Items = new List<int>();
    }

    /// Summary of Marker: no constructor and no field.
    public class Marker : System.Attribute
    {
    }

    /// Summary of Explicit: a constructor of its own without a comment.
    public class Explicit
    {
        /// Summary of Explicit.Count.
        public int Count = 1;

        public Explicit() { Count = 5; }
    }

    /// Summary of MadeByBase: no constructor, but its base class has one.
    public class MadeByBase : Explicit
    {
    }

    /// Summary of Sized: a constructor with a parameter and no comment.
    public class Sized
    {
        public Sized(int count) { Count = count; }

        /// Summary of Sized.Count.
        public int Count;
    }

    /// Summary of Asset: an engine object's class without a constructor.
    public class Asset : QuarnEngine.Object
    {
        /// Summary of Asset.Weight.
        public float Weight = 2;
    }

    /// Summary of Statics: static members only.
    public sealed class Statics
    {
        /// Summary of Statics.Answer.
        public static int Answer() { return 42; }
    }
}
