using System.Globalization;
using QuarnEngine;

// Makes a 16 x 16 sprite with the sprite kit (one pixel a unit, anchored in its middle) at `start`
// and slides it by `move` over `seconds` with a linear tween. Logs where the sprite starts, and
// where it is on the first frame after the tween is done (the tween removes its component).
public class KitsDemo : MonoBehaviour
{
    public Vector2 start = new Vector2(-40, 0);
    public Vector2 move = new Vector2(60, 20);
    public float seconds = 1.5f;

    GameObject m_Sprite;
    bool m_Done;

    void Start()
    {
        Texture2D texture = new Texture2D(16, 16);
        Color[] pixels = new Color[16 * 16];
        for (int i = 0; i < pixels.Length; i++)
            pixels[i] = new Color(1f, 0.5f, 0f, 1f);
        texture.SetPixels(pixels);
        texture.filterMode = FilterMode.Point;
        texture.Apply();
        m_Sprite = SkPlainSprite.CreateFromTexture(texture, SkCollectionSizing.FromPixelsPerMeter(1f), new Rect(0, 0, 16, 16),
                                                   new Vector2(8, 8));
        m_Sprite.transform.position = new Vector3(start.x, start.y, 0);
        HashTween.TweenMoveBy(m_Sprite, HashTween.Hash(TweenKeys.amount, new Vector3(move.x, move.y, 0), TweenKeys.duration,
                                                       seconds, TweenKeys.ease, "linear"));
        Debug.Log("Kits sprite made at " + Where());
    }

    void Update()
    {
        if (!m_Done && m_Sprite.GetComponent<HashTween>() == null)
        {
            m_Done = true;
            Debug.Log("Kits tween done at " + Where() + " on frame " + Time.frameCount);
        }
    }

    string Where()
    {
        Vector3 p = m_Sprite.transform.position;
        return "(" + p.x.ToString("0.##", CultureInfo.InvariantCulture) + ", " +
               p.y.ToString("0.##", CultureInfo.InvariantCulture) + ")";
    }
}
