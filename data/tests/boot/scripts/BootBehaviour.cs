using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using QuarnEngine;

// The boot scene's behaviour: proves that a scene built from data/ runs C# code with the values
// its source gave. Start logs every serialized field, Update moves the transform by `step` each
// frame and logs every 30th frame, and Start's own coroutine logs once after `waitSeconds`.
public class BootBehaviour : MonoBehaviour
{
    public int count;
    public float speed;
    public string title;
    public Vector3 step;
    public Transform target;
    public List<int> values;
    public float waitSeconds;

    Transform m_Transform;

    IEnumerator Start()
    {
        m_Transform = GetComponent<Transform>();
        Debug.Log("BootBehaviour.Start count=" + count + " speed=" + Text(speed) + " title=\"" + title +
                  "\" step=" + Text(step) + " target=" + (target != null ? target.name : "null") + " values=" +
                  Text(values) + " frame=" + Time.frameCount);
        yield return new WaitForSeconds(waitSeconds);
        Debug.Log("BootBehaviour coroutine resumed after " + Text(waitSeconds) + " s at frame " + Time.frameCount);
    }

    void Update()
    {
        m_Transform.Translate(step);
        if (Time.frameCount % 30 == 0)
            Debug.Log("BootBehaviour.Update frame=" + Time.frameCount + " time=" + Text(Time.time) + " position=" + Text(m_Transform.localPosition));
    }

    // Shortest round-trip text, independent of the culture, so logs compare exactly with sources.
    static string Text(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }

    static string Text(Vector3 value)
    {
        return "(" + Text(value.x) + ", " + Text(value.y) + ", " + Text(value.z) + ")";
    }

    static string Text(List<int> list)
    {
        if (list == null)
            return "null";
        StringBuilder text = new StringBuilder("[");
        for (int i = 0; i < list.Count; ++i)
            text.Append(i == 0 ? "" : ", ").Append(list[i].ToString(CultureInfo.InvariantCulture));
        return text.Append("]").ToString();
    }
}
