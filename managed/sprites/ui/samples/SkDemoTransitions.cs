using System.Collections;
using System.Collections.Generic;
using QuarnEngine;

/// What a transition remembers of an object: where it rests, its size and its turn about z.
public class SkDemoSavedState
{
    public Vector3 position;
    public Vector3 scale;
    public float angleZ;
}

/// Animated page and panel transitions shared by the sample behaviours: objects fly in from the
/// left and out to the right, layouts morph, objects turn, move and shake. Each timed step is a
/// coroutine started on the behaviour.
public class SkDemoTransitions : MonoBehaviour
{
    public Dictionary<Transform, SkDemoSavedState> savedStates = new Dictionary<Transform, SkDemoSavedState>();

    static Vector3 Scaled(Vector3 a, Vector3 b)
    {
        return new Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
    }

    static float Smooth(float k)
    {
        return 3f * k * k - 2f * k * k * k;
    }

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

    /// Eases out on a quarter sine over the UI clock.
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
