using System.Collections.Generic;
using QuarnEngine;

/// Keeps one child object at each named mount point of the sprite shown on its game object: on
/// Start, and while enabled whenever the sprite changes (from Start on when the sprite is found
/// there). Children are matched by name, made when
/// missing and, when asked, hidden while the current sprite has no mount point of their name.
public class SkMountFollower : MonoBehaviour
{
    /// The sprite whose mount points the children follow; found on the same object at Start when not
    /// set.
    public SkBaseSprite watchedSprite;
    /// The children kept at the mount points, matched by game object name; those made for missing names
    /// are added here.
    public List<Transform> mountObjects = new List<Transform>();
    /// Whether children whose name the current sprite has no mount point for are deactivated (and
    /// activated again when it has).
    public bool hideUnmatched;

    static bool[] matchScratch;

    static SkMountFollower()
    {
        matchScratch = new bool[32];
    }

    void Start()
    {
        StartFollowing();
    }

    void OnEnable()
    {
        Subscribe();
    }

    void OnDisable()
    {
        Unsubscribe();
    }

    /// When no sprite is set, finds the one on the same object, places the children and follows its
    /// changes; with a sprite set already it does nothing. Start runs it.
    public void StartFollowing()
    {
        if (watchedSprite != null)
            return;
        watchedSprite = GetComponent<SkBaseSprite>();
        if (watchedSprite == null)
            return;
        UpdateMounts(watchedSprite);
        // OnEnable ran before the sprite was known: follow its changes from now on.
        if (enabled)
            Subscribe();
    }

    /// Follows the sprite's changes; OnEnable runs it.
    public void Subscribe()
    {
        if (watchedSprite != null)
            watchedSprite.spriteSwapped += UpdateMounts;
    }

    /// Stops following the sprite's changes; OnDisable runs it.
    public void Unsubscribe()
    {
        if (watchedSprite != null)
            watchedSprite.spriteSwapped -= UpdateMounts;
    }

    static float SignOf(float value)
    {
        return value < 0f ? -1f : 1f;
    }

    /// Puts the target at the mount point, scaled like the sprite and turned by its angle (mirrored
    /// with the sprite's flips).
    public void PlaceAtMount(SkMountPoint mount, Transform target)
    {
        Vector3 k = watchedSprite.scale;
        target.localPosition = Vector3.MultiplyComponents(mount.position, k);
        target.localScale = k;
        target.localEulerAngles = new Vector3(0f, 0f, mount.angle * SignOf(k.x) * SignOf(k.y));
    }

    // Flags for the list entries matched in this update, grown before any index could fall
    // outside them.
    static void ReserveScratch(int count)
    {
        if (matchScratch.Length < count)
        {
            bool[] grown = new bool[System.Math.Max(count, matchScratch.Length * 2)];
            System.Array.Copy(matchScratch, grown, matchScratch.Length);
            matchScratch = grown;
        }
    }

    /// Places every child at the sprite's mount point of its name, making a child for each name without
    /// one, and hides or shows children when hideUnmatched is set.
    public void UpdateMounts(SkBaseSprite sprite)
    {
        SkSpriteEntry definition = sprite.GetCurrentDefinition();
        SkMountPoint[] mounts = definition != null && definition.mountPoints != null ? definition.mountPoints : new SkMountPoint[0];
        ReserveScratch(System.Math.Max(mounts.Length, mountObjects.Count));
        for (int m = 0; m < mounts.Length; m++)
        {
            SkMountPoint mount = mounts[m];
            if (mount == null)
                continue;
            bool matched = false;
            for (int i = 0; i < mountObjects.Count; i++)
            {
                Transform t = mountObjects[i];
                if (t != null && string.Equals(t.gameObject.name, mount.name, System.StringComparison.Ordinal))
                {
                    matchScratch[i] = true;
                    PlaceAtMount(mount, t);
                    matched = true;
                }
            }
            if (!matched)
            {
                GameObject child = new GameObject(mount.name);
                child.transform.parent = transform;
                PlaceAtMount(mount, child.transform);
                ReserveScratch(mountObjects.Count + 1);
                matchScratch[mountObjects.Count] = true;
                mountObjects.Add(child.transform);
            }
        }
        if (hideUnmatched)
        {
            for (int i = 0; i < mountObjects.Count; i++)
            {
                Transform t = mountObjects[i];
                if (t == null)
                    continue;
                GameObject child = t.gameObject;
                if (matchScratch[i] && !child.activeSelf)
                    child.SetActive(true);
                else if (!matchScratch[i] && child.activeSelf)
                    child.SetActive(false);
            }
        }
        // The flags are shared by every follower: each update leaves them clear for the next.
        System.Array.Clear(matchScratch, 0, mountObjects.Count);
    }
}
