using System.Collections;
using QuarnEngine;

// The button's coroutines: the press-scale animation, the real-time wait and the tracking of one
// press from touch-down to release. Times are real time since start-up.
public partial class SkButton
{
    /// A coroutine that scales the button from baseScale times from to baseScale times to over
    /// scaleTime real-time seconds.
    public IEnumerator StartRoutineA(Vector3 baseScale, float from, float to)
    {
        return ScaleRoutine(baseScale, from, to);
    }

    /// A coroutine that waits the seconds of real time, whatever the time scale.
    public IEnumerator StartRoutineB(float seconds)
    {
        return WaitRoutine(seconds);
    }

    /// A coroutine that follows one press from touch-down to release (fingerId -1: the mouse), showing
    /// the sprites, playing the sounds, raising the events and sending the click message.
    public IEnumerator MakePressRoutine(int fingerId)
    {
        return TrackInputRoutine(fingerId);
    }

    /// The same coroutine as MakePressRoutine.
    public IEnumerator MakeTrackInputRoutine(int fingerId)
    {
        return TrackInputRoutine(fingerId);
    }

    IEnumerator ScaleRoutine(Vector3 baseScale, float from, float to)
    {
        float start = Time.realtimeSinceStartup;
        float elapsed = 0f;
        while (elapsed < scaleTime)
        {
            float fraction = Mathf.Clamp01(elapsed / scaleTime);
            transform.localScale = baseScale * Mathf.Lerp(from, to, fraction);
            yield return 0;
            elapsed = Time.realtimeSinceStartup - start;
        }
        transform.localScale = baseScale * to;
    }

    IEnumerator WaitRoutine(float seconds)
    {
        float start = Time.realtimeSinceStartup;
        float elapsed = 0f;
        while (elapsed < seconds)
        {
            yield return 0;
            elapsed = Time.realtimeSinceStartup - start;
        }
    }

    // Where the press is now, and whether it is still down.
    bool ReadPointer(int fingerId, out Vector3 pointer)
    {
        pointer = Vector3.zero;
        if (fingerId == -1)
        {
            pointer = Input.mousePosition;
            return Input.GetMouseButton(0);
        }
        bool found = false;
        int count = Input.touchCount;
        for (int i = 0; i < count; i++)
        {
            Touch touch = Input.GetTouch(i);
            if (touch.fingerId != fingerId)
                continue;
            if (touch.phase == TouchPhase.Ended || touch.phase == TouchPhase.Canceled)
                break;
            pointer = new Vector3(touch.position.x, touch.position.y, 0f);
            found = true;
        }
        return found;
    }

    bool IsOver(Vector3 pointer)
    {
        RaycastHit hit;
        return GetComponent<Collider>().Raycast(viewCamera.ScreenPointToRay(pointer), out hit, float.PositiveInfinity);
    }

    IEnumerator TrackInputRoutine(int fingerId)
    {
        busy = true;
        bool inside = true;
        Vector3 baseScale = transform.localScale;
        restScale = baseScale;
        bool finished = false;
        try
        {
            if (pressScale != 1f)
                yield return StartCoroutine(ScaleRoutine(baseScale, 1f, pressScale));
            PlayButtonSound(downSound);
            ShowSprite(downSpriteId);
            Raise(pressedDown);

            Vector3 pointer;
            while (ReadPointer(fingerId, out pointer))
            {
                bool hit = IsOver(pointer);
                if (inside && !hit)
                {
                    if (pressScale != 1f)
                        yield return StartCoroutine(ScaleRoutine(baseScale, pressScale, 1f));
                    PlayButtonSound(upSound);
                    ShowSprite(upSpriteId);
                    Raise(released);
                    inside = false;
                }
                else if (!inside && hit)
                {
                    if (pressScale != 1f)
                        yield return StartCoroutine(ScaleRoutine(baseScale, 1f, pressScale));
                    PlayButtonSound(downSound);
                    ShowSprite(downSpriteId);
                    Raise(pressedDown);
                    inside = true;
                }
                if (inside)
                    Raise(held);
                yield return 0;
            }

            if (inside)
            {
                if (pressScale != 1f)
                    yield return StartCoroutine(ScaleRoutine(baseScale, pressScale, 1f));
                PlayButtonSound(pressedSound);
                ShowSprite(pressedSpriteId);
                if (targetObject != null)
                {
                    if (sendSender)
                        targetObject.SendMessage(messageName, gameObject, SendMessageOptions.RequireReceiver);
                    else
                        targetObject.SendMessage(messageName, null, SendMessageOptions.RequireReceiver);
                }
                Raise(released);
                Raise(clicked);
                if (gameObject.activeInHierarchy)
                    yield return StartCoroutine(WaitRoutine(pressedHoldTime));
                ShowSprite(upSpriteId);
            }
            finished = true;
        }
        finally
        {
            // Stopped from outside: the press must not leave the button busy or grown.
            if (!finished)
                transform.localScale = restScale;
            busy = false;
        }
    }
}
