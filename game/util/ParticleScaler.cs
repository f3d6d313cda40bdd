using QuarnEngine;

// Scales particle systems and their objects, recursively.
public static class ParticleScaler
{
    public static void Scale(GameObject owner, float factor)
    {
        ParticleSystem system = owner.GetComponent<ParticleSystem>();
        Transform t = owner.transform;
        if (system != null)
        {
            system.startSize *= factor;
            system.gravityModifier *= factor;
            if (system.startSpeed > 0.01f)
                system.startSpeed *= factor;
            t.localPosition = t.localPosition * factor;
        }
        Vector3 s = t.localScale;
        t.localScale = new Vector3(s.x * factor, s.y * factor, s.z);
        for (int i = 0; i < t.childCount; ++i)
            Scale(t.GetChild(i).gameObject, factor);
    }
}
