// Input: keys, the emulated mouse and the touches of the frame, fed through the touch table as the
// app shell feeds it (Native.Touch, Native.InputTick), the way a finger drives the game.
using System;

namespace QuarnEngine.Tests
{
    public class InputTests
    {
        // One display-link frame: the events of the interval, the tick, then what the scripts see.
        static void Frame(Action events)
        {
            Native.EndInputFrame();
            if (events != null)
                events();
            Native.InputTick();
        }

        // Lifts every finger and lets the table forget them.
        static void ClearTouches()
        {
            for (int finger = 0; finger < 16; finger++)
                Native.Touch(finger, TouchPhase.Canceled, 0f, 0f);
            Frame(null);
            Frame(null);
            Frame(null);
        }

        [Test]
        public void KeyCodesOutsideTheRangeRaiseAndZeroIsNoKey()
        {
            foreach (int code in new int[] { 570, -1, int.MaxValue, int.MinValue })
            {
                KeyCode key = (KeyCode)code;
                Check.Equal("Invalid KeyCode enum.", Check.Throws<QuarnException>(() => Input.GetKey(key), "GetKey " + code).Message, "message");
                Check.Throws<QuarnException>(() => Input.GetKeyDown(key), "GetKeyDown " + code);
                Check.Throws<QuarnException>(() => Input.GetKeyUp(key), "GetKeyUp " + code);
            }
            Check.False(Input.GetKey(KeyCode.None), "code 0");
            Check.False(Input.GetKeyDown(KeyCode.None), "code 0 down");
            Check.False(Input.GetKey(KeyCode.Joystick11Button19), "the last code answers");
        }

        [Test]
        public void AKeyThatGoesDownAndUpInOneFrameIsDownUpAndHeldThatFrame()
        {
            Frame(() =>
            {
                Native.SetKeyState((int)KeyCode.A, true);
                Native.SetKeyState((int)KeyCode.A, false);
            });
            Check.True(Input.GetKeyDown(KeyCode.A), "went down");
            Check.True(Input.GetKeyUp(KeyCode.A), "went up");
            Check.True(Input.GetKey(KeyCode.A), "held by its down bit");
            Frame(null);
            Check.False(Input.GetKey(KeyCode.A) || Input.GetKeyDown(KeyCode.A) || Input.GetKeyUp(KeyCode.A), "next frame");
        }

        [Test]
        public void MouseButtonsOutsideTheKeyRangeAnswerFalse()
        {
            // Button 246 is code 569, the last key: held, it answers; past it nothing is read.
            Native.SetKeyState(569, true);
            Check.True(Input.GetMouseButton(246), "button 246");
            foreach (int button in new int[] { 247, -1, -324, int.MaxValue, int.MinValue })
            {
                Check.False(Input.GetMouseButton(button), "button " + button);
                Check.False(Input.GetMouseButtonDown(button), "down " + button);
                Check.False(Input.GetMouseButtonUp(button), "up " + button);
            }
            Native.SetKeyState(569, false);
            Frame(null);
        }

        [Test]
        public void AScriptedDragIsSeenThroughTheMouseAndTheTouches()
        {
            ClearTouches();
            // 50 points right on a 2x screen: 100 pixels, 20 a frame.
            Frame(() => Native.Touch(0, TouchPhase.Began, 100f, 240f));
            Check.True(Input.GetMouseButtonDown(0) && Input.GetMouseButton(0), "button 0 went down");
            Check.Bits(new Vector3(200f, 480f, 0f), Input.mousePosition, "start");
            Touch[] touches = Input.touches;
            Check.Equal(1, touches.Length, "one touch");
            Check.Equal(TouchPhase.Began, touches[0].phase, "began");
            Check.Equal(0, touches[0].fingerId, "slot 0");

            for (int step = 1; step <= 5; step++)
            {
                float x = 100f + 10f * step;
                Frame(() => Native.Touch(0, TouchPhase.Moved, x, 240f));
                Check.True(Input.GetMouseButton(0), "held at step " + step);
                Check.False(Input.GetMouseButtonDown(0), "no new press at step " + step);
                Check.Bits(new Vector3(200f + 20f * step, 480f, 0f), Input.mousePosition, "mouse at step " + step);
                touches = Input.touches;
                Check.Equal(TouchPhase.Moved, touches[0].phase, "moved at step " + step);
                Check.Bits(20f, touches[0].deltaPosition.x, "delta at step " + step);
                Check.Bits(x, touches[0].rawPosition.x, "raw at step " + step);
                Check.Bits(240f, touches[0].rawPosition.y, "raw y at step " + step);
                // The host feeds one event per frame, 1/60 s apart, each with tap count 1.
                Check.Near(1f / 60f, touches[0].deltaTime, 1e-5f, "time at step " + step);
                Check.Equal(1, touches[0].tapCount, "taps at step " + step);
            }
            Check.Bits(300f, Input.touches[0].position.x, "100 pixels further");

            Frame(() => Native.Touch(0, TouchPhase.Ended, 150f, 240f));
            Check.True(Input.GetMouseButtonUp(0), "released");
            Check.False(Input.GetMouseButton(0), "not held");
            Check.Equal(TouchPhase.Ended, Input.touches[0].phase, "ended");
            Frame(null);
            Check.Equal(0, Input.touches.Length, "gone");
            Check.Bits(new Vector3(300f, 480f, 0f), Input.mousePosition, "the mouse stays where the finger left");
        }

        [Test]
        public void ATapBetweenTwoTicksReadsBeganThenEndedThenNothing()
        {
            ClearTouches();
            Frame(() =>
            {
                Native.Touch(0, TouchPhase.Began, 10f, 10f);
                Native.Touch(0, TouchPhase.Ended, 10f, 10f);
            });
            Check.Equal(TouchPhase.Began, Input.GetTouch(0).phase, "first frame");
            Frame(null);
            Check.Equal(TouchPhase.Ended, Input.GetTouch(0).phase, "second frame");
            Check.Bits(0f, Input.GetTouch(0).deltaPosition.x, "no delta");
            Frame(null);
            Check.Equal(0, Input.touchCount, "third frame");
        }

        [Test]
        public void TwoFingersHoldTwoButtonsAtTheirMidpoint()
        {
            ClearTouches();
            Frame(() =>
            {
                Native.Touch(0, TouchPhase.Began, 100f, 100f);
                Native.Touch(1, TouchPhase.Began, 200f, 300f);
            });
            Check.True(Input.GetMouseButton(0) && Input.GetMouseButton(1), "buttons 0 and 1");
            Check.False(Input.GetMouseButton(2), "button 2");
            Check.Bits(new Vector3(300f, 560f, 0f), Input.mousePosition, "midpoint");
            Check.Equal(2, Input.touchCount, "two touches");
            Check.True(Input.multiTouchEnabled, "multiple touch");

            foreach (int index in new int[] { -1, 2 })
            {
                QuarnException e = Check.Throws<QuarnException>(() => Input.GetTouch(index), "index " + index);
                Check.Equal("Index out of bounds.", e.Message, "message");
            }
            ClearTouches();
            Check.Equal(0, Input.touches.Length, "no touches: an empty array");
        }

        [Test]
        public void AxesAndText()
        {
            Check.Bits(0f, Input.GetAxis("No Such Axis"), "unknown axis");
            Check.Bits(0f, Input.GetAxis("Horizontal"), "a resting axis");
            Check.Equal("", Input.inputString, "no text typed");
            Check.Equal("", Input.compositionString, "no composition");
            Input.imeCompositionMode = IMECompositionMode.On;
            Input.compositionCursorPos = new Vector2(3f, 4f);
        }

        [Test]
        public void KeyboardHandleFreesItsRecordOnce()
        {
            iPhoneKeyboard keyboard = new iPhoneKeyboard();
            keyboard.Destroy();  // without a record: nothing
            Native.AttachKeyboardRecord(keyboard, "typed");
            Check.True(Native.HasKeyboardRecord(keyboard), "a record");
            keyboard.Destroy();
            Check.False(Native.HasKeyboardRecord(keyboard), "freed and cleared");
            keyboard.Destroy();  // and again: nothing (the finalizer will call it once more)

            // A handle dropped with its record: the finalizer frees it.
            Native.AttachKeyboardRecord(new iPhoneKeyboard(), "dropped");
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
    }
}
