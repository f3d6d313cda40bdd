using System.Collections;
using QuarnEngine;

// A number that rises and fades out over 50 frames, then destroys its object.
public class FloatingNumber : MonoBehaviour
{
    public void Show(int n)
    {
        NumberDisplay display = GetComponent<NumberDisplay>();
        if (display != null)
            display.SetNumber(n);
        StartCoroutine(RiseAndFade(gameObject, 2f, 2f));
    }

    public static IEnumerator RiseAndFade(GameObject target, float fadeSpeed, float riseSpeed)
    {
        Vector3 position = target.transform.position;
        Color color = new Color(1f, 1f, 1f, 1f);
        while (color.a > 0f)
        {
            color.a = Mathf.Max(0f, color.a - 0.01f * fadeSpeed);
            position.y += 0.001f * riseSpeed;
            if (target == null)
                yield break;
            target.transform.position = position;
            GameUtils.SetSpriteColor(target, color);
            GameUtils.SetChildSpriteColors(target, color);
            yield return null;
        }
        if (target != null)
        {
            target.SetActive(false);
            Destroy(target);
        }
    }
}
