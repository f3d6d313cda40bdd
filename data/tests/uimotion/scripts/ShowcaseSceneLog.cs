using QuarnEngine;

// Logs the place of every effect clone the showcase makes, once, in the frame it is first seen.
public class ShowcaseSceneLog : MonoBehaviour
{
    readonly System.Collections.Generic.List<GameObject> seen = new System.Collections.Generic.List<GameObject>();

    void Start()
    {
        Debug.Log("Showcase ready");
    }

    void LateUpdate()
    {
        Object[] all = Object.FindObjectsOfType(typeof(GameObject));
        for (int i = 0; i < all.Length; ++i)
        {
            GameObject go = (GameObject)all[i];
            if (!go.name.EndsWith("(Clone)") || seen.Contains(go))
                continue;
            seen.Add(go);
            Vector3 p = go.transform.position;
            Debug.Log("Showcase spawned " + go.name + " at " + p.x.ToString("F2") + " " + p.y.ToString("F2") + " " +
                      p.z.ToString("F2") + " children active " + go.transform.GetChild(0).gameObject.activeSelf);
        }
    }
}
