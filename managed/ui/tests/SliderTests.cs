using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class SliderReceiver : MonoBehaviour
    {
        public string heard = "";
        public void OnSliderValueChanged(float value)
        {
            heard += value.ToString("0.###", System.Globalization.CultureInfo.InvariantCulture) +
                     (UIValueSlider.Current != null ? " " : "(no current) ");
        }
    }

    public class SliderTests
    {
        static UIValueSlider Slider(out UITestQuad bar)
        {
            GameObject root = new GameObject("root");
            UIValueSlider slider = root.AddComponent<UIValueSlider>();
            bar = UIFixtures.Widget<UITestQuad>(root, "bar", UIFixtures.Material("ui"), 0);
            bar.transform.localScale = new Vector3(48f, 8f, 1f);
            slider.foreground = bar.transform;
            return slider;
        }

        [Test]
        public void SteppedValuesRoundToTheEvenStep()
        {
            UITestQuad bar;
            UIValueSlider slider = Slider(out bar);
            // steps, raw value, stepped value
            float[,] cases = { { 3, 0.25f, 0f }, { 3, 0.75f, 1f }, { 3, 0.4f, 0.5f }, { 0, 0.4f, 0.4f }, { 1, 0.3f, 0.3f }, { 5, 0.3f, 0.25f } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                slider.stepCount = (int)cases[i, 0];
                slider.rawValue = cases[i, 1];
                Check.Near(cases[i, 2], slider.SteppedValue, 1e-6f, "steps " + cases[i, 0] + ", raw " + cases[i, 1]);
            }
            slider.stepCount = 0;
            slider.SetValue(0.0005f, false);
            Check.Equal(0f, slider.rawValue, "below 0.001 stores 0");
            Check.False(bar.enabled, "an empty bar is not drawn");
            Check.Equal(0f, bar.transform.localScale.x, "and has no length");
            slider.SetValue(0.5f, false);
            Check.True(bar.enabled && bar.transform.localScale.x == 24f, "half a 48-unit bar: " + bar.transform.localScale);
            slider.SteppedValue = float.NaN;
            Check.Equal(0f, slider.rawValue, "NaN stores 0");
            Check.Equal(0f, slider.SteppedValue, "and reads 0");
            Check.Equal(0f, bar.transform.localScale.x, "the bar is empty");
            Object.DestroyImmediate(slider.gameObject);
        }

        [Test]
        public void KeysStepAndChangesAreAnnouncedOncePerStep()
        {
            UITestQuad bar;
            UIValueSlider slider = Slider(out bar);
            SliderReceiver receiver = slider.gameObject.AddComponent<SliderReceiver>();
            slider.notifyTarget = slider.gameObject;
            string handled = "";
            slider.valueChangedHandler = v => handled += (UIValueSlider.Current == slider ? "current " : "none ");
            slider.stepCount = 5;
            slider.rawValue = 0.25f;
            slider.OnKeyPressed(KeyCode.RightArrow);
            Check.Near(0.5f, slider.rawValue, 1e-6f, "five steps: +0.25");
            slider.SetValue(0.55f, false);
            slider.OnKeyPressed(KeyCode.UpArrow);
            Check.Equal("0.5 ", receiver.heard, "one message, the stepped value; the same step again and the other axis say nothing");
            Check.Equal("current ", handled, "Current is the slider only inside");
            Check.True(UIValueSlider.Current == null, "and none afterwards");
            slider.stepCount = 0;
            slider.rawValue = 0.5f;
            slider.OnKeyPressed(KeyCode.LeftArrow);
            Check.Near(0.375f, slider.rawValue, 1e-6f, "continuous: 0.125");
            slider.orientation = UIValueSlider.Orientation.Vertical;
            slider.OnKeyPressed(KeyCode.LeftArrow);
            Check.Near(0.375f, slider.rawValue, 1e-6f, "a vertical slider ignores left and right");
            Object.DestroyImmediate(slider.gameObject);
        }

        [Test]
        public void TintFollowsTheGradientAndVolumeIsStoredStepped()
        {
            UITestQuad bar;
            UIValueSlider slider = Slider(out bar);
            bar.Color = new Color(1f, 1f, 1f, 0.5f);
            UISliderTint tint = slider.gameObject.AddComponent<UISliderTint>();
            tint.tintTarget = bar;
            slider.gameObject.SendMessage("Start");
            Color yellow = new Color(1f, 0.92156863f, 0.015686275f, 1f);
            // slider value, colour expected (alpha kept at 0.5)
            object[][] cases =
            {
                new object[] { 0f, new Color(1f, 0f, 0f, 0.5f) },
                new object[] { 0.5f, new Color(yellow.r, yellow.g, yellow.b, 0.5f) },
                new object[] { 0.75f, new Color(0.5f, (yellow.g + 1f) * 0.5f, yellow.b * 0.5f, 0.5f) },
                new object[] { 1f, new Color(0f, 1f, 0f, 0.5f) },
            };
            foreach (object[] c in cases)
            {
                slider.rawValue = (float)c[0];
                slider.gameObject.SendMessage("Update");
                Color want = (Color)c[1], got = bar.Color;
                Check.True(Mathf.Abs(want.r - got.r) < 1e-5f && Mathf.Abs(want.g - got.g) < 1e-5f && Mathf.Abs(want.b - got.b) < 1e-5f &&
                           got.a == 0.5f, "at " + c[0] + ": " + got);
            }
            tint.gradientColours = new Color[] { new Color(0f, 0f, 1f, 1f) };
            slider.gameObject.SendMessage("Update");
            Check.True(bar.Color.b == 1f && bar.Color.r == 0f, "one stop: always that colour");
            Object.DestroyImmediate(slider.gameObject);

            PlayerPrefs.DeleteKey(UIKitNames.EffectsVolumeKey);
            UIKitHelpers.ForgetServiceState();
            UIValueSlider volume = Slider(out bar);
            volume.stepCount = 4;
            volume.gameObject.AddComponent<UIVolumeSlider>();
            volume.gameObject.SendMessage("Start");
            Check.Equal(1f, volume.SteppedValue, "shows the volume (1 when never set)");
            volume.SetValue(0.6f, false);
            Check.Near(0.6666667f, PlayerPrefs.GetFloat(UIKitNames.EffectsVolumeKey, 0f), 1e-6f, "the stepped value is stored");
            Object.DestroyImmediate(volume.gameObject);
            PlayerPrefs.DeleteKey(UIKitNames.EffectsVolumeKey);
            UIKitHelpers.ForgetServiceState();
        }

        [Test]
        public void APressFollowsThePointerAlongTheBarOnItsPlane()
        {
            UIEventScene scene = new UIEventScene("slider eye", 0f, -1);
            Camera cam = scene.eye.GetComponent<Camera>();
            GameObject go = new GameObject("slider");
            go.transform.parent = scene.root.transform;
            go.transform.localScale = Vector3.one;
            go.AddComponent<BoxCollider>();
            UIValueSlider slider = go.AddComponent<UIValueSlider>();
            UITestQuad bar = UIFixtures.Widget<UITestQuad>(go, "bar", UIFixtures.Material("ui"), 0);
            bar.transform.localScale = new Vector3(48f, 8f, 1f);
            bar.transform.localPosition = new Vector3(-24f, -4f, 0f);
            slider.foreground = bar.transform;
            slider.stepCount = 5;
            SliderReceiver receiver = go.AddComponent<SliderReceiver>();
            slider.notifyTarget = go;
            slider.SetValue(0.25f, true);
            receiver.heard = "";

            UICamera.MouseOrTouch pointer = new UICamera.MouseOrTouch();
            UICamera.pointerCamera = cam;
            UICamera.currentPointer = pointer;
            UICamera.currentPointerId = 0;
            try
            {
                // (pixels from the bar's left end, stepped value after the press, messages so far)
                object[][] cases =
                {
                    new object[] { 29f, 0.5f, "0.5 " },
                    new object[] { 27f, 0.5f, "0.5 " },
                    new object[] { 70f, 1f, "0.5 1 " },
                    new object[] { -10f, 0f, "0.5 1 0 " },
                };
                foreach (object[] c in cases)
                {
                    pointer.clickPolicy = UICamera.ClickPolicy.Always;
                    pointer.position = new Vector2(Screen.width * 0.5f - 24f + (float)c[0], Screen.height * 0.5f);
                    slider.OnPressStateChanged(true);
                    Check.Near((float)c[1], slider.SteppedValue, 1e-5f, "pressed " + c[0] + " px along");
                    Check.Equal((string)c[2], receiver.heard, "messages after " + c[0] + " px");
                    Check.Equal(UICamera.ClickPolicy.Off, pointer.clickPolicy, "a press on the bar is no click");
                }
                slider.FullSize = new Vector2(0f, 8f);
                pointer.position = new Vector2(Screen.width * 0.5f, Screen.height * 0.5f);
                slider.OnPressStateChanged(true);
                Check.Equal(0f, slider.rawValue, "a bar of no length ignores the pointer");
            }
            finally
            {
                UICamera.pointerCamera = null;
                UICamera.currentPointer = null;
                UICamera.currentPointerId = -1;
                scene.Dispose();
            }
        }
    }
}
