using System.Collections;
using System.Collections.Generic;
using QuarnEngine;

/// What a transition remembers of an object: where it rests, its size and its turn about z.
public class SkDemoSavedState
{
    /// The object's world position when its state was saved.
    public Vector3 position;
    /// The object's local scale at rest.
    public Vector3 scale;
    /// The object's local turn about z at rest, in degrees.
    public float angleZ;
}

/// Animated page and panel transitions shared by the sample behaviours: objects fly in from the
/// left and out to the right, layouts morph, objects turn, move and shake. Each timed step is a
/// coroutine started on the behaviour.
public class SkDemoTransitions : MonoBehaviour
{
    /// The rest states of the objects shown or hidden so far.
    public Dictionary<Transform, SkDemoSavedState> savedStates = new Dictionary<Transform, SkDemoSavedState>();

    static Vector3 Scaled(Vector3 a, Vector3 b)
    {
        return new Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
    }

    static float Smooth(float k)
    {
        return 3f * k * k - 2f * k * k * k;
    }

    /// Wraps the object's world position (x modulo 2, y modulo 1), stores its rest state and leaves it
    /// inactive.
    public void SaveState(Transform t)
    {
        Vector3 p = t.position;
        t.position = new Vector3(p.x % 2f, p.y % 1f, p.z);
        t.gameObject.SetActive(true);
        SkDemoSavedState state = new SkDemoSavedState();
        state.position = t.position;
        state.scale = t.localScale;
        state.angleZ = t.localEulerAngles.z;
        savedStates[t] = state;
        t.gameObject.SetActive(false);
    }

    /// Flies the object in from the left, growing and turning to its rest state over 0.3 s of UI time.
    public void ShowAnimated(Transform t)
    {
        if (!savedStates.ContainsKey(t))
            SaveState(t);
        SkDemoSavedState state = savedStates[t];
        t.gameObject.SetActive(true);
        t.localPosition = new Vector3(-5f, 0f, 0f);
        t.localScale = Vector3.zero;
        t.localEulerAngles = new Vector3(0f, 0f, 10f);
        StartCoroutine(AnimateTo(t, 0.3f, state.position, state.scale, state.angleZ));
    }

    /// Flies the object out to the right, shrinking and turning, over 0.3 s of UI time, then deactivates it.
    public void HideAnimated(Transform t)
    {
        if (!savedStates.ContainsKey(t))
            SaveState(t);
        StartCoroutine(HideRoutine(t));
    }

    IEnumerator HideRoutine(Transform t)
    {
        yield return StartCoroutine(AnimateTo(t, 0.3f, new Vector3(5f, 0f, 0f), Vector3.zero, -10f));
        t.gameObject.SetActive(false);
    }

    /// A coroutine that brings the object's local position, scale and turn about z to the given ones over the
    /// time; it eases out on a quarter sine over the UI clock.
    public IEnumerator AnimateTo(Transform t, float time, Vector3 position, Vector3 scale, float angleZ)
    {
        Vector3 startPosition = t.localPosition;
        Vector3 startScale = t.localScale;
        Vector3 startAngles = t.localEulerAngles;
        float elapsed = 0f;
        while (elapsed < time)
        {
            float k = Mathf.Sin(Mathf.Clamp01(elapsed / time) * (float)System.Math.PI * 0.5f);
            t.localPosition = Vector3.Lerp(startPosition, position, k);
            t.localScale = Vector3.Lerp(startScale, scale, k);
            t.localEulerAngles = new Vector3(startAngles.x, startAngles.y, Mathf.Lerp(startAngles.z, angleZ, k));
            yield return 0;
            elapsed += SkUIClock.deltaTime;
        }
        t.localPosition = position;
        t.localScale = scale;
        t.localEulerAngles = new Vector3(startAngles.x, startAngles.y, angleZ);
    }

    /// A coroutine that morphs the layout to the world corners min and max over the time (UI time), eased at
    /// both ends.
    public IEnumerator MoveLayout(SkUILayoutRect layout, Vector3 min, Vector3 max, float time)
    {
        Vector3 startMin = layout.GetMinBounds();
        Vector3 startMax = layout.GetMaxBounds();
        float elapsed = 0f;
        while (elapsed < time)
        {
            float k = Smooth(Mathf.Clamp01(elapsed / time));
            layout.SetBounds(Vector3.Lerp(startMin, min, k), Vector3.Lerp(startMax, max, k));
            yield return 0;
            elapsed += SkUIClock.deltaTime;
        }
        layout.SetBounds(min, max);
    }

    /// A coroutine that turns the object about x to the angle over the time (game time), eased at both ends;
    /// its other turns are reset to 0.
    public IEnumerator RotateX(Transform t, float angle, float time)
    {
        float start = t.localEulerAngles.x;
        if (start > 0f)
            start -= 360f;
        float elapsed = 0f;
        while (elapsed < time)
        {
            float a = Mathf.Lerp(start, angle, Smooth(Mathf.Clamp01(elapsed / time)));
            t.localEulerAngles = new Vector3(a, 0f, 0f);
            yield return 0;
            elapsed += Time.deltaTime;
        }
        t.localEulerAngles = new Vector3(angle, 0f, 0f);
    }

    /// A coroutine that moves the object to the world position over the time (game time), eased at both ends.
    public IEnumerator MoveTo(Transform t, Vector3 position, float time)
    {
        Vector3 start = t.position;
        float elapsed = 0f;
        while (elapsed < time)
        {
            t.position = Vector3.Lerp(start, position, Smooth(Mathf.Clamp01(elapsed / time)));
            yield return 0;
            elapsed += Time.deltaTime;
        }
        t.position = position;
    }

    /// A coroutine that shakes the object in random small steps and turns, scaled per axis, dying away over the
    /// time (game time), then puts it back.
    public IEnumerator Shake(Transform t, Vector3 directionScale, Vector3 axisScale, float time)
    {
        Vector3 startPosition = t.position;
        Quaternion startRotation = t.rotation;
        float elapsed = 0f;
        while (elapsed < time)
        {
            float f = 1f - Mathf.Clamp01(elapsed / time);
            Vector3 direction = Scaled(Random.onUnitSphere, directionScale).normalized;
            t.position = startPosition + direction * f * 0.01f;
            t.rotation = startRotation;
            t.Rotate(Scaled(Random.onUnitSphere, axisScale), 2f * f);
            yield return 0;
            elapsed += Time.deltaTime;
        }
        t.position = startPosition;
        t.rotation = startRotation;
    }
}
