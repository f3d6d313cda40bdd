using QuarnEngine;

// Casts rays straight down onto the terrains on the first frame and logs each hit (its height printed
// round-trip so that the check can ask for exact values, whether its normal is the ramp's 45° slope
// within 1e-6, the collider's type and game object) or "miss".
public class TerrainRays : MonoBehaviour
{
    bool m_Done;

    void Update()
    {
        if (m_Done)
            return;
        m_Done = true;
        Cast(37.75f, 5.25f);
        Cast(52f, 20f);
        Cast(64f, 32f);
        Cast(65f, 32f);
    }

    static string F(float value)
    {
        return value.ToString("R");
    }

    static void Cast(float x, float z)
    {
        RaycastHit hit;
        string at = "TerrainRay x=" + F(x) + " z=" + F(z) + " ";
        if (!Physics.Raycast(new Vector3(x, 1000f, z), new Vector3(0f, -1f, 0f), out hit, float.PositiveInfinity, -1))
        {
            Debug.Log(at + "miss");
            return;
        }
        // The ramp's slope: one unit up per unit along x.
        Vector3 slope = new Vector3(-0.70710677f, 0.70710677f, 0f);
        bool onSlope = Mathf.Abs(hit.normal.x - slope.x) <= 1e-6f && Mathf.Abs(hit.normal.y - slope.y) <= 1e-6f &&
                       Mathf.Abs(hit.normal.z - slope.z) <= 1e-6f;
        Debug.Log(at + "y=" + F(hit.point.y) + " slopeNormal=" + (onSlope ? "yes" : "no") + " collider=" +
                  hit.collider.GetType().Name + " on=" + hit.collider.gameObject.name);
    }
}
