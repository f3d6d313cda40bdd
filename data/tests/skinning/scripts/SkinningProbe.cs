using System;
using QuarnEngine;

// On the skinned strip. In Start: the script-facing checks of the skinned renderer (each state it
// changes is put back) and the bake of the rest pose. In frame 20: bone 1 turns by 90° about z; the
// strip is baked at quality 2 and at quality 1, then with the "Bulge" weights 25, 75, 120 and
// 0.00005. In frame 24: the bake with the weight the strip's animator holds, the shared red of the
// quads' material, and the bake of the strip whose bones an optimised animator poses. In frame 25
// quad B's animator starts (it puts the green material into B's slot). Every finding is logged as
// "Skinning ...".
public class SkinningProbe : MonoBehaviour
{
    public Transform bone1;
    public MeshRenderer quadA;
    public MeshRenderer quadB;
    public SkinnedMeshRenderer animStrip;
    public Animator quadBAnimator;
    int frame;

    static string F(Vector3 v)
    {
        return string.Format("({0:F4}, {1:F4}, {2:F4})", v.x, v.y, v.z);
    }

    void LogBake(SkinnedMeshRenderer skin, string what)
    {
        Mesh baked = new Mesh();
        skin.BakeMesh(baked);
        foreach (Vector3 v in baked.vertices)
            Debug.Log("Skinning " + what + " " + F(v));
    }

    void Start()
    {
        SkinnedMeshRenderer skin = GetComponent<SkinnedMeshRenderer>();
        Transform[] bones = skin.bones;
        skin.bones = new Transform[] { bones[1], bones[0] };
        Transform[] swapped = skin.bones;
        bool roundTrip = swapped.Length == 2 && swapped[0] == bones[1] && swapped[1] == bones[0];
        skin.bones = null;
        int emptied = skin.bones.Length;
        skin.bones = bones;
        Debug.Log("Skinning bones roundTrip=" + roundTrip + " nullEmpties=" + (emptied == 0) +
                  " restored=" + (skin.bones.Length == 2 && skin.bones[1] == bone1));

        skin.rootBone = transform;
        bool rootSet = skin.rootBone == transform;
        skin.rootBone = null;
        Debug.Log("Skinning rootBone set=" + rootSet + " cleared=" + (skin.rootBone == null));

        skin.legacyFlag = false;
        Debug.Log("Skinning legacyFlag=" + skin.legacyFlag);

        Bounds bounds = new Bounds(new Vector3(0.5f, 1.5f, 0), new Vector3(4, 4, 2));
        skin.localBounds = bounds;
        Bounds read = skin.localBounds;
        Debug.Log("Skinning localBounds equal=" + (read.center == bounds.center && read.extents == bounds.extents));

        Debug.Log("Skinning weight(-1)=" + skin.GetBlendShapeWeight(-1).ToString("F4"));
        skin.SetBlendShapeWeight(3, 1);
        try
        {
            skin.BakeMesh(null);
            Debug.Log("Skinning BakeMesh(null) did not throw");
        }
        catch (NullReferenceException)
        {
            Debug.Log("Skinning BakeMesh(null) NullReferenceException");
        }
        skin.quality = (SkinQuality)7;
        Debug.Log("Skinning quality=" + (int)skin.quality);
        skin.quality = SkinQuality.Bone2;
        Debug.Log("Skinning mesh=" + skin.sharedMesh.name);

        skin.SetBlendShapeWeight(0, 0);
        LogBake(skin, "rest");
    }

    void Update()
    {
        ++frame;
        SkinnedMeshRenderer skin = GetComponent<SkinnedMeshRenderer>();
        if (frame == 24)
        {
            // The strip's animator holds "Bulge" at 75; quad A's dims its red alone.
            Mesh animated = new Mesh();
            skin.BakeMesh(animated);
            Debug.Log("Skinning animated bulge weight=" + skin.GetBlendShapeWeight(0).ToString("F4") +
                      " z=" + animated.vertices[0].z.ToString("F4"));
            Debug.Log("Skinning shared red=" + quadA.sharedMaterial.color.r.ToString("F4") + " " +
                      quadB.sharedMaterial.color.r.ToString("F4"));
            Debug.Log("Skinning animator bones=" + animStrip.bones.Length);
            LogBake(animStrip, "animator");
        }
        if (frame == 25)
            quadBAnimator.enabled = true;
        if (frame == 29)
            Debug.Log("Skinning quadB material=" + quadB.sharedMaterial.name);
        if (frame != 20)
            return;
        skin.SetBlendShapeWeight(0, 0);
        bone1.localRotation = Quaternion.AngleAxis(90, new Vector3(0, 0, 1));
        LogBake(skin, "turned");
        skin.quality = SkinQuality.Bone1;
        LogBake(skin, "quality1");
        skin.quality = SkinQuality.Bone2;
        foreach (float w in new float[] { 25, 75, 120, 0.00005f })
        {
            skin.SetBlendShapeWeight(0, w);
            Mesh baked = new Mesh();
            skin.BakeMesh(baked);
            Debug.Log("Skinning bulge " + w.ToString("R") + " z=" + baked.vertices[0].z.ToString("F4"));
        }
        skin.SetBlendShapeWeight(0, 0);
    }
}
