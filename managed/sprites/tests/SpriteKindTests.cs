using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class SpriteKindTests
    {
        [Test]
        public void CroppingKeepsTheChosenPartAndFitsTheBoxCollider()
        {
            SkSpriteCatalog catalog = KitFixtures.QuadCatalog("bar", 1f);
            SkSpriteEntry entry = KitFixtures.Quad("bar", 50f, 20f);
            entry.material = catalog.materials[0];
            catalog.definitions = new SkSpriteEntry[] { entry };
            GameObject owner = new GameObject("cropped");
            BoxCollider box = owner.AddComponent<BoxCollider>();
            box.size = new Vector3(1f, 1f, 3f);
            SkCroppedSprite sprite = SkBaseSprite.AddComponent<SkCroppedSprite>(owner, catalog, 0);
            sprite.AddBoxCollider = true;
            Check.Equal(4, sprite.GetMeshVertexCount(), "one quad");
            sprite.CropHigh = new Vector2(0.5f, 1f);
            Vector3[] v = sprite.GetMesh().vertices;
            Check.Equal(new Vector3(-50f, -20f, 0f), v[0], "left half, lower left");
            Check.Equal(new Vector3(0f, 20f, 0f), v[3], "left half, upper right");
            Vector2[] uv = sprite.GetMesh().uv;
            Check.Near(0.5f, uv[3].x, 1e-6f, "the left half of the texture");
            Check.Near(0f, uv[0].x, 1e-6f, "from its left edge");
            Check.Equal(new Vector3(50f, 40f, 3f), box.size, "collider over the half, own depth");
            Check.Equal(new Vector3(-25f, 0f, 0f), box.center, "centred on the half");

            sprite.CropArea = new Rect(0.25f, 0f, 0.5f, 1f);
            Check.Equal(new Vector2(0.25f, 0f), sprite.cropLow, "low corner");
            Check.Equal(new Vector2(0.75f, 1f), sprite.cropHigh, "high corner");
            Rect area = sprite.CropArea;
            Check.Near(0.5f, area.width, 1e-6f, "the area reads back");
            Object.DestroyImmediate(owner);
            KitFixtures.Destroy(catalog);
        }

        [Test]
        public void ATextureSpriteBuildsOneCollectionAtItsAnchor()
        {
            Texture2D texture = KitFixtures.Texture(64, 32);
            texture.name = "wide";
            GameObject owner = new GameObject("texture sprite");
            SkTextureSprite shown = owner.AddComponent<SkTextureSprite>();
            int[] anchors = { 4, 0, 8 };
            Vector3[] lowerLeft = { new Vector3(-0.32f, -0.16f, 0f), new Vector3(0f, 0f, 0f), new Vector3(-0.64f, -0.32f, 0f) };
            var built = new List<GameObject>();
            for (int i = 0; i < anchors.Length; i++)
            {
                shown.Create(SkCollectionSizing.Default, texture, anchors[i]);
                built.Add(shown.catalog.gameObject);
                Vector3 p = shown.catalog.definitions[0].positions[0];
                Check.Near(lowerLeft[i].x, p.x, 1e-5f, "anchor " + anchors[i] + ": x");
                Check.Near(lowerLeft[i].y, p.y, 1e-5f, "anchor " + anchors[i] + ": y");
            }
            Check.True(built[0] == null && built[1] == null, "each build destroys the one before");
            Check.Equal(SkKitNames.TextureSpriteObjectPrefix + "wide", built[2].name, "the built object's name");
            Check.True(owner.GetComponent<SkBaseSprite>().collection == shown.catalog, "the sprite shows the built collection");
            shown.Create(SkCollectionSizing.Default, null, 4);
            Check.False(shown.HasCatalog(), "a null texture leaves nothing built");
            Check.True(shown.texture == texture, "and keeps the texture setting");
            Check.True(built[2] == null, "the old build is gone");
            Object.DestroyImmediate(owner);
        }

        static SkSpriteAnimationClip Clip(SkSpriteCatalog catalog, string name)
        {
            SkSpriteAnimationClip clip = new SkSpriteAnimationClip();
            clip.clipName = name;
            clip.frameList = new SkSpriteAnimationFrame[] { new SkSpriteAnimationFrame() };
            clip.frameList[0].spriteCatalog = catalog;
            return clip;
        }

        [Test]
        public void AnAnimatedSpriteAddsItsAnimatorAndReportsClipsByIndex()
        {
            SkSpriteCatalog catalog = KitFixtures.QuadCatalog("frame", 1f);
            GameObject owner = new GameObject("animated");
            SkSpriteAnimationLibrary library = owner.AddComponent<SkSpriteAnimationLibrary>();
            library.entries = new SkSpriteAnimationClip[] { Clip(catalog, "a"), Clip(catalog, "b"), Clip(catalog, "c") };
            SkAnimatedSprite sprite = SkBaseSprite.AddComponent<SkAnimatedSprite>(owner, catalog, 0);
            // Stored data would set these before Awake: start again without an animator.
            Object.DestroyImmediate(owner.GetComponent<SkSpriteAnimator>());
            sprite.clipSet = library;
            sprite.startClipIndex = 1;
            sprite.autoPlay = true;
            sprite.PlayClip();
            SkSpriteAnimator animator = owner.GetComponent<SkSpriteAnimator>();
            Check.True(animator != null, "the first play adds an animator");
            Check.True(animator.clipSet == library, "with the sprite's library");
            Check.Equal(1, animator.startClipIndex, "start clip");
            Check.True(animator.autoPlay, "auto play");
            Check.True(ReferenceEquals(library.entries[1], sprite.ActiveClip), "playing the start clip");

            var reported = new List<int>();
            sprite.clipCompletedHandler = (s, index) => reported.Add(index);
            sprite.InstallRelays();
            animator.ClipCompleted(animator, library.entries[2]);
            animator.ClipCompleted(animator, Clip(catalog, "foreign"));
            Check.Equal("2,-1", string.Join(",", reported.ConvertAll(i => i.ToString()).ToArray()), "third clip, foreign clip");
            sprite.wantsCollider = true;
            Check.True(sprite.WantsBoxCollider(), "asks for a box collider");
            Object.DestroyImmediate(owner);
            KitFixtures.Destroy(catalog);
        }

        [Test]
        public void AnAnimatedSpriteAddedToAnObjectPlaysFromTheLibrary()
        {
            SkSpriteCatalog catalog = KitFixtures.QuadCatalog("frame", 1f);
            GameObject holder = new GameObject("clips");
            SkSpriteAnimationLibrary library = holder.AddComponent<SkSpriteAnimationLibrary>();
            library.entries = new SkSpriteAnimationClip[] { Clip(catalog, "walk") };
            GameObject walker = new GameObject("walker");
            SkAnimatedSprite sprite = SkAnimatedSprite.AddTo(walker, library, 0);
            CapturedLog log = CapturedLog.Of(() => sprite.PlayClip("walk"));
            Check.Equal(0, log.Texts.Length, "nothing logged");
            Check.True(sprite.Running, "the clip plays");
            Check.True(sprite.ClipSet == library, "from the library it was added with");

            // An animator the object had already keeps its own library.
            GameObject other = new GameObject("other");
            SkSpriteAnimationLibrary own = other.AddComponent<SkSpriteAnimationLibrary>();
            SkSpriteAnimator existing = null;
            CapturedLog.Of(() => existing = other.AddComponent<SkSpriteAnimator>());
            existing.clipSet = own;
            SkAnimatedSprite second = SkAnimatedSprite.AddTo(other, library, 0);
            Check.True(second.Driver == existing && existing.ClipSet == own, "the existing animator unchanged");
            Object.DestroyImmediate(walker);
            Object.DestroyImmediate(other);
            Object.DestroyImmediate(holder);
            KitFixtures.Destroy(catalog);
        }

        static SkMountPoint Mount(string name, Vector3 position, float angle)
        {
            SkMountPoint m = new SkMountPoint();
            m.name = name;
            m.position = position;
            m.angle = angle;
            return m;
        }

        [Test]
        public void TheFollowerKeepsChildrenAtTheMountPoints()
        {
            SkSpriteCatalog catalog = KitFixtures.QuadCatalog("both", 1f);
            SkSpriteEntry onlyA = KitFixtures.Quad("onlyA", 1f, 1f);
            onlyA.material = catalog.materials[0];
            SkSpriteEntry many = KitFixtures.Quad("many", 1f, 1f);
            many.material = catalog.materials[0];
            catalog.definitions = new SkSpriteEntry[] { catalog.definitions[0], onlyA, many };
            catalog.definitions[0].mountPoints = new SkMountPoint[] { Mount("A", new Vector3(1f, 2f, 0f), 30f), Mount("B", Vector3.zero, 0f) };
            onlyA.mountPoints = new SkMountPoint[] { Mount("A", new Vector3(3f, 0f, 0f), 0f) };
            many.mountPoints = new SkMountPoint[40];
            for (int i = 0; i < 40; i++)
                many.mountPoints[i] = Mount("m" + i, Vector3.zero, 0f);

            GameObject owner = new GameObject("mounted");
            SkPlainSprite sprite = SkPlainSprite.AddComponent(owner, catalog, 0);
            SkMountFollower follower = owner.AddComponent<SkMountFollower>();
            follower.hideUnmatched = true;
            follower.StartFollowing();
            Check.Equal(2, follower.mountObjects.Count, "two children");
            Check.Equal("A", follower.mountObjects[0].gameObject.name, "A first");
            Check.Equal("B", follower.mountObjects[1].gameObject.name, "then B");
            Check.True(follower.mountObjects[0].parent == owner.transform, "under the sprite's object");

            sprite.SetSpriteById(1);
            Check.False(follower.mountObjects[1].gameObject.activeSelf, "B hidden on a sprite with A only");
            Check.Near(3f, follower.mountObjects[0].localPosition.x, 1e-5f, "A moved");
            sprite.SetSpriteById(0);
            Check.True(follower.mountObjects[1].gameObject.activeSelf, "B shown again");
            Check.Equal(2, follower.mountObjects.Count, "no new child");

            sprite.SetScale(new Vector3(-1f, 1f, 1f));
            Transform a = follower.mountObjects[0];
            Check.Near(-1f, a.localPosition.x, 1e-5f, "mirrored position");
            Check.Near(0f, Mathf.DeltaAngle(-30f, a.localEulerAngles.z), 1e-3f, "the angle turns the other way");

            sprite.SetSpriteById(2);
            Check.Equal(42, follower.mountObjects.Count, "40 new mounts in one update");
            Object.DestroyImmediate(owner);
            KitFixtures.Destroy(catalog);
        }

        [Test]
        public void AFollowerThatShowsEverythingLeavesNoMatchesToTheNext()
        {
            SkSpriteCatalog catalog = KitFixtures.QuadCatalog("withA", 1f);
            SkSpriteEntry withB = KitFixtures.Quad("withB", 1f, 1f);
            withB.material = catalog.materials[0];
            catalog.definitions = new SkSpriteEntry[] { catalog.definitions[0], withB };
            catalog.definitions[0].mountPoints = new SkMountPoint[] { Mount("A", Vector3.zero, 0f) };
            withB.mountPoints = new SkMountPoint[] { Mount("B", Vector3.zero, 0f) };

            GameObject first = new GameObject("shows all");
            SkPlainSprite.AddComponent(first, catalog, 0);
            SkMountFollower showing = first.AddComponent<SkMountFollower>();
            showing.StartFollowing();

            GameObject second = new GameObject("hides");
            SkPlainSprite.AddComponent(second, catalog, 1);
            SkMountFollower hiding = second.AddComponent<SkMountFollower>();
            hiding.hideUnmatched = true;
            Transform stray = new GameObject("C").transform;
            stray.parent = second.transform;
            hiding.mountObjects.Add(stray);
            hiding.StartFollowing();
            Check.False(stray.gameObject.activeSelf, "the child no mount point names is hidden");
            Check.True(hiding.mountObjects[1].gameObject.activeSelf, "the one made for B shows");
            Object.DestroyImmediate(first);
            Object.DestroyImmediate(second);
            KitFixtures.Destroy(catalog);
        }

        [Test]
        public void APinSitsAtItsAnchorOfTheCameraArea()
        {
            GameObject cameraObject = new GameObject("pin camera");
            Camera camera = cameraObject.AddComponent<Camera>();
            SkOrthoCamera kit = cameraObject.AddComponent<SkOrthoCamera>();
            kit.settings.projection = SkProjection.Orthographic;
            kit.settings.sizingKind = SkOrthoSizing.ByPixelsPerMeter;
            kit.settings.pixelsPerMeter = 100f;
            kit.visibleArea = new Rect(-5.68f, -3.2f, 11.36f, 6.4f);
            GameObject pinned = new GameObject("pinned");
            pinned.transform.parent = cameraObject.transform;
            pinned.transform.localPosition = new Vector3(0f, 0f, 7f);
            SkScreenPin pin = pinned.AddComponent<SkScreenPin>();
            pin.SetCamera(camera);
            pin.SetAnchor(8);
            pin.SetOffset(new Vector2(-20f, -10f));
            pin.Place();
            Check.True(pin.GetKitCamera() == kit, "the kit camera is found");
            Check.Near(0.01f, kit.UnitsPerPixelAt(1f), 1e-6f, "units per pixel");
            Vector3 p = pinned.transform.localPosition;
            Check.Near(5.48f, p.x, 1e-4f, "x");
            Check.Near(3.1f, p.y, 1e-4f, "y");
            Check.Near(7f, p.z, 1e-6f, "z unchanged");

            pin.legacyAnchor = 0;
            Check.Equal(6, pin.GetAnchor(), "legacy anchor 0 reads 6");
            Check.Equal(-1, pin.legacyAnchor, "converted once");

            SkScreenPin lost = new GameObject("no camera").AddComponent<SkScreenPin>();
            lost.transform.position = new Vector3(1f, 2f, 3f);
            lost.Place();
            Check.Equal(new Vector3(1f, 2f, 3f), lost.transform.position, "no camera, no move");
            Object.DestroyImmediate(lost.gameObject);
            Object.DestroyImmediate(cameraObject);
        }

        [Test]
        public void SourceRecordsCopyCompareAndUpgrade()
        {
            SkSourceSpriteRecord a = new SkSourceSpriteRecord();
            a.name = "a";
            a.outlines = new SkOutlineLoop[] { new SkOutlineLoop { loopPoints = new Vector2[] { Vector2.zero, Vector2.one, new Vector2(1f, 0f) } } };
            a.mounts.Add(Mount("hand", Vector3.one, 10f));
            SkSourceSpriteRecord b = new SkSourceSpriteRecord();
            b.TakeFrom(a);
            Check.True(b.SameAs(a), "a copy is the same");
            Check.False(ReferenceEquals(a.outlines[0], b.outlines[0]), "outlines copied deeply");
            Check.Equal(0, b.extraOutlines.Length, "an absent outline array becomes empty");
            b.mounts[0].angle = 11f;
            Check.False(b.SameAs(a), "a changed mount differs");
            b.RestoreDefaults();
            Check.Equal(64, b.number3, "defaults back");
            Check.True(a.outlines[0].IsUsable(), "a closed loop of three points");

            SkCollectionSourceBehaviour source = new GameObject("source").AddComponent<SkCollectionSourceBehaviour>();
            source.pixelPerfect = true;
            CapturedLog log = CapturedLog.Of(() => source.UpgradeData());
            Check.Equal(1, log.Texts.Length, "one line");
            Check.True(log.Texts[0].Contains("source") && log.Texts[0].Contains(" 0"), "naming the object and the old version");
            Check.Equal(4, source.dataVersion, "ends at 4");
            Check.Equal(1f, source.sizing.pixelsPerMeter, "the legacy sizing");
            Check.Equal(0, CapturedLog.Of(() => source.UpgradeData()).Texts.Length, "current data logs nothing");
            KitFixtures.Destroy(source);
        }
    }
}
