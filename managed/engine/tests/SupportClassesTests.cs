// The small classes: native references, attribute queries, the script exception, yields, the enum
// name holder, layer masks and human bones.
using System;
using System.Reflection;
using System.Runtime.Serialization;

namespace QuarnEngine.Tests
{
    public class NativeReferenceProbe : NativeReference
    {
        static readonly FieldInfo Pointer = typeof(NativeReference).GetField("nativePointer", BindingFlags.NonPublic | BindingFlags.Instance);

        public NativeReferenceProbe(long pointer)
        {
            Pointer.SetValue(this, new IntPtr(pointer));
        }
    }

    public class DirectScript : MonoBehaviour {}
    [RequiredComponentAttribute(typeof(Camera))]
    public class OneRequirement : MonoBehaviour {}
    [RequiredComponentAttribute(typeof(Camera))]
    public class TwoLevelsDown : DirectScript {}
    [RequiredComponentAttribute(typeof(Camera), typeof(Light))]
    public class BaseWithTwo : MonoBehaviour {}
    [RequiredComponentAttribute(typeof(Renderer))]
    public class DerivedWithOne : BaseWithTwo {}
    [RequiredComponentAttribute(typeof(Camera))]
    [RequiredComponentAttribute(typeof(Light), null, typeof(Collider))]
    public class TwoAttributes : DirectScript {}
    [EditorScriptAttribute]
    public class EditorBase : MonoBehaviour {}
    public class EditorDerived : EditorBase {}

    public class SupportClassesTests
    {
        [Test]
        public void NativeReferencesCompareByPointer()
        {
            NativeReferenceProbe zero = new NativeReferenceProbe(0);
            NativeReferenceProbe otherZero = new NativeReferenceProbe(0);
            NativeReferenceProbe a = new NativeReferenceProbe(0x1234);
            NativeReferenceProbe sameAsA = new NativeReferenceProbe(0x1234);
            NativeReferenceProbe b = new NativeReferenceProbe(0x5678);

            Check.True(zero == null && null == zero, "pointer zero equals null");
            Check.True(zero == otherZero, "two zero pointers are equal");
            Check.False(zero, "pointer zero is false");
            Check.True(a, "a live reference is true");
            Check.True(a == sameAsA && a.Equals(sameAsA), "same pointer, distinct references");
            Check.Equal(a.GetHashCode(), sameAsA.GetHashCode(), "same hash");
            Check.True(a != b, "different pointers");
            Check.True(zero.Equals("other class"), "another class compares as null: zero pointer");
            Check.False(a.Equals("other class"), "another class compares as null: live pointer");
            NativeReference none = null;
            Check.False(none, "a null reference is false");
        }

        [Test]
        public void RequiredComponentsWalkUpToTheBehaviourBase()
        {
            MethodInfo get = typeof(MonoBehaviour).Assembly.GetType("QuarnEngine.AttributeHelperEngine").GetMethod("GetRequiredComponents");
            Func<Type, Type[]> required = t => (Type[])get.Invoke(null, new object[] { t });

            Check.Equal("Camera,null,null", Names(required(typeof(OneRequirement))), "one attribute on a direct subclass keeps its three slots");
            Check.Equal("Camera", Names(required(typeof(TwoLevelsDown))), "further down the nulls are dropped");
            Check.Equal("Renderer,Camera,Light", Names(required(typeof(DerivedWithOne))), "derived class first, then its base");
            Check.Equal(3, required(typeof(TwoAttributes)).Length, "two attributes on one class: every non-null type");
            Check.True(Names(required(typeof(TwoAttributes))).Contains("Light,Collider"), "non-null types of the second attribute in order");
            Check.True(required(typeof(DirectScript)) == null, "no attribute gives null, not an empty array");
            Check.True(required(typeof(MonoBehaviour)) == null, "the behaviour base itself");
        }

        [Test]
        public void EditorScriptMarkIsInheritedDownToSubclasses()
        {
            MethodInfo check = typeof(MonoBehaviour).Assembly.GetType("QuarnEngine.AttributeHelperEngine").GetMethod("CheckIsEditorScript");
            Func<Type, bool> isEditor = t => (bool)check.Invoke(null, new object[] { t });
            Check.True(isEditor(typeof(EditorBase)), "marked class");
            Check.True(isEditor(typeof(EditorDerived)), "subclass of a marked class");
            Check.False(isEditor(typeof(DirectScript)), "unmarked class");
            Check.False(isEditor(typeof(MonoBehaviour)), "the behaviour base");
        }

        static string Names(Type[] types)
        {
            string[] names = new string[types.Length];
            for (int i = 0; i < types.Length; i++)
                names[i] = types[i] == null ? "null" : types[i].Name;
            return string.Join(",", names);
        }

        [Test]
        public void QuarnExceptionCarriesItsResultCode()
        {
            const int result = unchecked((int)0x80004003);
            QuarnException[] made = { new QuarnException(), new QuarnException("Transform child out of bounds"),
                                       new QuarnException("outer", new Exception("inner")) };
            foreach (QuarnException e in made)
                Check.Equal(result, e.HResult, "HResult of " + e.Message);
            Check.Equal("Transform child out of bounds", made[1].Message, "message");
            Check.Equal("inner", made[2].InnerException.Message, "inner exception");
            Check.True(made[0] is SystemException, "a system exception");
            Check.True(made[0].Message.Length > 0, "a default message");
        }

        enum Sample { First, Second = 7 }

        [Test]
        public void YieldsAndSmallHolders()
        {
            foreach (float seconds in new float[] { 0f, -1.5f, 2.25f })
            {
                WaitForSeconds wait = new WaitForSeconds(seconds);
                FieldInfo[] fields = typeof(WaitForSeconds).GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
                Check.Equal(1, fields.Length, "one field");
                Check.Bits(seconds, (float)fields[0].GetValue(wait), "delay stored unchanged");
            }
            new WaitForEndOfFrame();
            new WaitForFixedUpdate();

            Type holder = typeof(MonoBehaviour).Assembly.GetType("QuarnEngine.EnumNameHolder");
            object fromEnum = Activator.CreateInstance(holder, new object[] { Sample.Second });
            object fromText = Activator.CreateInstance(holder, new object[] { "text" });
            PropertyInfo text = holder.GetProperty("Text");
            Check.Equal("Second", text.GetValue(fromEnum, null), "the value's name, not its number");
            Check.Equal("text", text.GetValue(fromText, null), "the text");

            Type stack = typeof(MonoBehaviour).Assembly.GetType("QuarnEngine.GUIObjectStack");
            System.Collections.Stack made = (System.Collections.Stack)Activator.CreateInstance(stack, true);
            Check.Equal(0, made.Count, "an empty stack");
        }

        [Test]
        public void LayerMaskKeepsAll32Bits()
        {
            foreach (int bits in new int[] { 0, 1, int.MinValue, -1, 0x7FFFFFFF })
            {
                LayerMask mask = bits;
                int back = mask;
                Check.Equal(bits, back, "round trip of " + bits);
            }
        }

        [Test]
        public void HumanBoneNamesWorkInPlace()
        {
            HumanBone[] bones = new HumanBone[1];
            bones[0].firstName = "Hips";
            bones[0].secondName = null;
            Check.Equal("Hips", bones[0].firstName, "first name");
            Check.True(bones[0].secondName == null, "null is a valid name");
            Check.Equal(44, System.Runtime.InteropServices.Marshal.SizeOf(typeof(HumanLimit)), "limit record size");
        }
    }
}
