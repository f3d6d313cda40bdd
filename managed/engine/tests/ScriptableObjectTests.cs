// Scriptable objects from scripts: made with new (bound, with a warning) or CreateInstance.
namespace QuarnEngine.Tests
{
    public class MySO : ScriptableObject
    {
        public int value = 7;
    }

    public class ScriptableObjectTests
    {
        [Test]
        public void NewBindsButWarns()
        {
            MySO made = null;
            CapturedLog log = CapturedLog.Of(() => made = new MySO());
            Check.True(log.Only("QuarnEngine.Tests.MySO must be instantiated using the ScriptableObject.CreateInstance method instead of new MySO."), "the warning: " + string.Join("|", log.Texts));
            Check.True(made.GetInstanceID() != 0, "bound to an engine object");
            Check.True(made, "alive");
            Check.Equal(7, made.value, "field initialisers ran");
        }

        [Test]
        public void CreateInstanceIsSilentAndRefusesOtherClasses()
        {
            MySO made = null;
            CapturedLog log = CapturedLog.Of(() => made = ScriptableObject.CreateInstance<MySO>());
            Check.Equal(0, log.Texts.Length, "no message: " + string.Join("|", log.Texts));
            Check.True(made != null && made.GetInstanceID() != 0, "bound");
            Check.Equal(7, made.value, "initialised");

            // A behaviour's script (made when it is first added) is of the other kind: refused.
            Transform holder = Native.NewTransform("Holder", null);
            holder.gameObject.AddComponent(typeof(TestBehaviourForScriptable));
            ScriptableObject other = null;
            log = CapturedLog.Of(() => other = ScriptableObject.CreateInstance(typeof(TestBehaviourForScriptable)));
            Check.True(other == null, "a behaviour class gives null");
            Check.True(log.Only("Instance of TestBehaviourForScriptable couldn't be created. The the script class needs to derive from ScriptableObject."), "kind refused: " + string.Join("|", log.Texts));
            Native.DestroyGameObject(holder);
            log = CapturedLog.Of(() => other = ScriptableObject.CreateInstance(null));
            Check.True(log.Only("Instance couldn't be created because type was null."), "null type");
        }
    }

    public class TestBehaviourForScriptable : MonoBehaviour
    {
    }
}
