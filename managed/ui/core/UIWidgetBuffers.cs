using QuarnEngine;

/// A widget's geometry: the positions, texture coordinates and colours it fills in its own space,
/// and the positions taken into panel space with one shared normal and tangent. The lists keep
/// their storage, so refilling the same geometry allocates nothing.
public class UIWidgetBuffers
{
    /// The vertex positions in the widget's own space, four per quad.
    public UIList<Vector3> positions = new UIList<Vector3>();
    /// The texture coordinates, one per position.
    public UIList<Vector2> texCoords = new UIList<Vector2>();
    /// The vertex colours, one per position.
    public UIList<Color32> colors = new UIList<Color32>();
    /// The positions taken into panel space by ToPanelSpace.
    public UIList<Vector3> panelPositions = new UIList<Vector3>();
    /// The normal every vertex shares in panel space: the widget's -z, transformed.
    public Vector3 panelNormal;
    /// The tangent every vertex shares in panel space: the widget's x axis, transformed, with w =
    /// -1.
    public Vector4 panelTangent;

    /// True when any geometry is filled.
    public bool HasPositions { get { return positions.count > 0; } }

    /// True when the panel-space copy holds every filled position.
    public bool HasPanelPositions
    {
        get { return panelPositions != null && panelPositions.count > 0 && panelPositions.count == positions.count; }
    }

    /// Empties all the lists, keeping their storage.
    public void Reset()
    {
        positions.Clear();
        texCoords.Clear();
        colors.Clear();
        panelPositions.Clear();
    }

    /// Moves every position in the widget's own space by the offset.
    public void ShiftBy(Vector3 offset)
    {
        Vector3[] p = positions.items;
        for (int i = 0; i < positions.count; ++i)
            p[i] += offset;
    }

    /// Refills the panel-space positions, normal and tangent from the own-space geometry with the
    /// matrix.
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

    /// Appends the panel-space vertices with their texture coordinates and colours (and the shared
    /// normal and tangent when normalsOut is not null) to the lists given.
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
