using QuarnEngine;

/// A widget's geometry: the positions, texture coordinates and colours it fills in its own space,
/// and the positions taken into panel space with one shared normal and tangent. The lists keep
/// their storage, so refilling the same geometry allocates nothing.
public class UIWidgetBuffers
{
    public UIList<Vector3> positions = new UIList<Vector3>();
    public UIList<Vector2> texCoords = new UIList<Vector2>();
    public UIList<Color32> colors = new UIList<Color32>();
    public UIList<Vector3> panelPositions = new UIList<Vector3>();
    public Vector3 panelNormal;
    public Vector4 panelTangent;

    public bool HasPositions { get { return positions.count > 0; } }

    public bool HasPanelPositions
    {
        get { return panelPositions != null && panelPositions.count > 0 && panelPositions.count == positions.count; }
    }

    public void Reset()
    {
        positions.Clear();
        texCoords.Clear();
        colors.Clear();
        panelPositions.Clear();
    }

    public void ShiftBy(Vector3 offset)
    {
        Vector3[] p = positions.items;
        for (int i = 0; i < positions.count; ++i)
            p[i] += offset;
    }

    public void ToPanelSpace(Matrix4x4 m)
    {
        panelPositions.Clear();
        if (positions.count == 0)
            return;
        for (int i = 0; i < positions.count; ++i)
            panelPositions.Add(m.MultiplyPointAffine(positions.items[i]));
        panelNormal = m.MultiplyVector(new Vector3(0f, 0f, -1f)).normalized;
        Vector3 t = m.MultiplyVector(new Vector3(1f, 0f, 0f)).normalized;
        panelTangent = new Vector4(t.x, t.y, t.z, -1f);
    }

    public void AppendTo(UIList<Vector3> positionsOut, UIList<Vector2> texCoordsOut, UIList<Color32> colorsOut,
                         UIList<Vector3> normalsOut, UIList<Vector4> tangentsOut)
    {
        if (panelPositions == null || panelPositions.count == 0)
            return;
        for (int i = 0; i < panelPositions.count; ++i)
        {
            positionsOut.Add(panelPositions.items[i]);
            texCoordsOut.Add(texCoords.items[i]);
            colorsOut.Add(colors.items[i]);
            if (normalsOut != null)
            {
                normalsOut.Add(panelNormal);
                tangentsOut.Add(panelTangent);
            }
        }
    }
}
