// ButtonMessage triggers, ItemGrid lines, SpriteVariantSwitch tags and the utilities.
using System;
using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;
using Object = QuarnEngine.Object;

namespace QuarnGame.Tests
{
    public class MessageCounter : MonoBehaviour
    {
        public List<string> received = new List<string>();

        void Pressed() { received.Add("Pressed"); }
    }

    public class UiAndUtilityTests
    {
        [Test]
        public void ButtonMessageClicksAndDoubleClicks()
        {
            foreach (int trigger in new[] { ButtonMessage.OnClickTrigger, ButtonMessage.OnDoubleClickTrigger })
            {
                GameObject owner = new GameObject("button");
                MessageCounter counter = owner.AddComponent<MessageCounter>();
                ButtonMessage button = owner.AddComponent<ButtonMessage>();
                button.functionName = "Pressed";
                button.trigger = trigger;
                button.Click(10f);
                button.Click(10.1f);
                Check.Equal(1, counter.received.Count, "two clicks 0.1 s apart send once, trigger " + trigger);
                button.Click(10.5f);
                Check.Equal(trigger == ButtonMessage.OnClickTrigger ? 2 : 1, counter.received.Count, "a click 0.4 s later, trigger " + trigger);
                button.SendMessage(UIKitNames.PressMessage, true, SendMessageOptions.RequireReceiver);
                button.SendMessage(UIKitNames.HoverMessage, true, SendMessageOptions.RequireReceiver);
                Check.True(button.highlighted, "hover remembered");
                Check.Equal(trigger == ButtonMessage.OnClickTrigger ? 2 : 1, counter.received.Count, "press and hover send nothing here");
                Object.DestroyImmediate(owner);
            }
        }

        [Test]
        public void ButtonMessageAnswersTheEventCamerasMessagesAndReplaysItsHoverWhenEnabled()
        {
            GameObject owner = new GameObject("button");
            MessageCounter counter = owner.AddComponent<MessageCounter>();
            ButtonMessage button = owner.AddComponent<ButtonMessage>();
            button.functionName = "Pressed";
            button.trigger = ButtonMessage.OnMouseOverTrigger;
            button.SendMessage("Start", null, SendMessageOptions.RequireReceiver);
            UICamera.SetHover(owner, true);
            Check.Equal(1, counter.received.Count, "the event camera's hover");
            button.enabled = false;
            button.enabled = true;
            Check.Equal(2, counter.received.Count, "enabled again while the event camera lists it: the hover again");
            UICamera.SetHover(owner, false);
            Check.False(button.highlighted, "hover left");
            button.enabled = false;
            button.enabled = true;
            Check.Equal(2, counter.received.Count, "not hovered: nothing replayed");

            button.trigger = ButtonMessage.OnPressTrigger;
            button.SendMessage(UIKitNames.PressMessage, true, SendMessageOptions.RequireReceiver);
            button.trigger = ButtonMessage.OnReleaseTrigger;
            button.SendMessage(UIKitNames.PressMessage, false, SendMessageOptions.RequireReceiver);
            button.trigger = ButtonMessage.OnClickTrigger;
            button.SendMessage(UIKitNames.ClickMessage, null, SendMessageOptions.RequireReceiver);
            Check.Equal(5, counter.received.Count, "press, release and click by the event camera's names");
            Object.DestroyImmediate(owner);
        }

        [Test]
        public void ItemGridLinesUpItsChildren()
        {
            GameObject owner = new GameObject("grid");
            for (int i = 0; i < 7; ++i)
            {
                GameObject child = new GameObject("item" + (6 - i));
                child.transform.parent = owner.transform;
            }
            ItemGrid grid = owner.AddComponent<ItemGrid>();
            grid.cellWidth = 1f;
            grid.cellHeight = 2f;
            grid.Reposition();
            Check.True(grid.repositionNow, "before start only marks");
            grid.maxPerLine = 3;
            grid.SendMessage("Start", null, SendMessageOptions.RequireReceiver);
            for (int i = 0; i < 7; ++i)
                Check.Equal(new Vector3(i % 3, -2f * (i / 3), 0f), owner.transform.GetChild(i).localPosition, "child " + i + " on rows of 3, 3, 1");
            grid.maxPerLine = 0;
            grid.sorted = true;
            grid.Reposition();
            Check.Equal(new Vector3(6f, 0f, 0f), owner.transform.GetChild(0).localPosition, "item6 sorts last, one row");
            owner.transform.GetChild(2).gameObject.SetActive(false);
            grid.Reposition();
            Check.Equal(new Vector3(5f, 0f, 0f), owner.transform.GetChild(0).localPosition, "an inactive child leaves a gap closed");
            Object.DestroyImmediate(owner);
        }

        [Test]
        public void SpriteVariantSwitchStoresTheDefaultAndStripsTheSuffix()
        {
            PlayerPrefs.DeleteKey(SpriteVariantSwitch.VariantKey);
            GameObject owner = new GameObject("variant");
            SkPlainSprite sprite = SkPlainSprite.AddComponentByName(owner, GameFixtures.Digits(), "btn@2x");
            SkButton button = owner.AddComponent<SkButton>();
            button.upSpriteName = "btn@2x";
            button.downSpriteName = "ab";
            SpriteVariantSwitch variant = owner.AddComponent<SpriteVariantSwitch>();
            variant.SendMessage("Start", null, SendMessageOptions.RequireReceiver);
            Check.Equal(SpriteVariantSwitch.DefaultTag, PlayerPrefs.GetString(SpriteVariantSwitch.VariantKey, ""), "a fresh install stores the default");
            Check.Equal("btn", GameFixtures.SpriteName(sprite), "suffix stripped");
            Check.Equal("btn", button.upSpriteName, "the button's names too");
            Check.Equal("ab", button.downSpriteName, "a short name is already the default");
            Check.Equal(SpriteVariantSwitch.DefaultTag, SpriteVariantSwitch.VariantOf("@2x"), "three characters count as default");

            PlayerPrefs.SetString(SpriteVariantSwitch.VariantKey, SpriteVariantSwitch.AlternateTag);
            variant.SendMessage("Start", null, SendMessageOptions.RequireReceiver);
            Check.Equal("btn@2x", GameFixtures.SpriteName(sprite), "the alternate adds the suffix");
            Check.Equal("ab@2x", button.downSpriteName, "to the button's names too");
            PlayerPrefs.DeleteKey(SpriteVariantSwitch.VariantKey);
            Object.DestroyImmediate(owner);
        }

        static GameObject QuadAt(string name, float y, float halfHeight)
        {
            GameObject owner = new GameObject(name);
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(-1f, -halfHeight, 0f), new Vector3(1f, -halfHeight, 0f), new Vector3(-1f, halfHeight, 0f),
                                            new Vector3(1f, halfHeight, 0f) };
            owner.AddComponent<MeshFilter>().sharedMesh = mesh;
            owner.transform.position = new Vector3(0f, y, 0f);
            return owner;
        }

        [Test]
        public void ExtentsGapsAndBounds()
        {
            GameObject a = QuadAt("a", 2f, 0.5f), b = QuadAt("b", 0f, 0.5f), c = QuadAt("c", 0.5f, 0.5f);
            float middle = 42f;
            Check.Equal(1f, GameUtils.VerticalGap(a, b, out middle), "a above b");
            Check.Equal(1f, middle, "the gap's middle");
            Check.Equal(1f, GameUtils.VerticalGap(b, a, out middle), "b below a");
            middle = 42f;
            Check.Equal(0f, GameUtils.VerticalGap(b, c, out middle), "overlapping meshes");
            float top, bottom;
            GameUtils.VerticalExtent(a, out top, out bottom);
            Check.Equal("2.5,1.5", top + "," + bottom, "extent of a");

            GameObject parent = new GameObject("parent");
            a.transform.parent = parent.transform;
            b.transform.parent = parent.transform;
            c.transform.parent = parent.transform;
            c.SetActive(false);
            GameUtils.VerticalExtentOfChildren(parent, out top, out bottom);
            Check.Equal("2.5,-0.5", top + "," + bottom, "over the active children");
            float left, right;
            GameUtils.HorizontalExtentOfChildren(parent, out left, out right);
            Check.Equal("-1,1", left + "," + right, "horizontal");

            Bounds bounds = BoundsCalculator.Calculate(parent.transform, parent.transform);
            Check.Equal(new Vector3(0f, 1f, 0f), bounds.center, "bounds centre");
            Check.Equal(new Vector3(2f, 3f, 0f), bounds.size, "bounds size (the inactive child counts too)");
            Bounds none = BoundsCalculator.Calculate(parent.transform, new GameObject("empty").transform);
            Check.Equal(Vector3.zero, none.size, "no mesh: empty bounds");
            Object.DestroyImmediate(parent);
        }

        [Test]
        public void ChildLookupsColoursAndDestruction()
        {
            GameObject owner = new GameObject("GameUtilsOwner");
            SkPlainSprite[] sprites = new SkPlainSprite[3];
            for (int i = 0; i < 3; ++i)
            {
                GameObject child = new GameObject(i == 2 ? "twin" : "child" + i);
                child.transform.parent = owner.transform;
                sprites[i] = SkPlainSprite.AddComponentByName(child, GameFixtures.Digits(), "d" + i);
            }
            Check.Equal(sprites[1].gameObject, GameUtils.FindChild(owner, "child1"), "found by name");
            Check.True(GameUtils.FindChild(owner, "none") == null, "a missing name");
            Check.Equal(sprites[2], GameUtils.FindChildSprite(owner, "twin"), "the child's sprite");
            Check.True(GameUtils.ObjectNamedExists("GameUtilsOwner"), "an active object by name");
            Check.False(GameUtils.ObjectNamedExists("GameUtilsNobody"), "no such object");

            Color red = new Color(1f, 0f, 0f, 1f), blue = new Color(0f, 0f, 1f, 1f);
            GameUtils.SetChildSpriteColors(owner, red);
            GameUtils.SetNamedChildSpriteColor(owner, "twin", blue);
            GameUtils.SetChildSpriteColorAt(owner, 0, blue);
            Check.Equal(blue, sprites[0].GetColor(), "by index");
            Check.Equal(red, sprites[1].GetColor(), "all children");
            Check.Equal(blue, sprites[2].GetColor(), "by name");
            Check.Near(0.4f, GameUtils.MeasureSpriteWidth(sprites[0].gameObject), 1e-5f, "width of a built sprite");

            GameUtils.SetChildRenderersEnabled(owner, false);
            Check.False(sprites[1].GetComponent<Renderer>().enabled, "renderers off");
            GameUtils.DestroyChildren(owner);
            Check.Equal(3, owner.transform.childCount, "destruction waits for the end of the frame");
            Native.RunDelayedCalls();
            Check.Equal(0, owner.transform.childCount, "then every child is gone");
            Object.DestroyImmediate(owner);
            Check.False(GameUtils.ObjectNamedExists("GameUtilsOwner"), "gone");
        }

        [Test]
        public void TextureSpriteSpawnerBuildsAChildSprite()
        {
            GameObject owner = new GameObject("spawner");
            owner.transform.position = new Vector3(3f, 4f, 0f);
            TextureSpriteSpawner spawner = owner.AddComponent<TextureSpriteSpawner>();
            spawner.source = new Texture2D(64, 32);
            spawner.SendMessage("Start", null, SendMessageOptions.RequireReceiver);
            Check.Equal(1, owner.transform.childCount, "one child");
            Transform child = owner.transform.GetChild(0);
            Check.Equal(TextureSpriteSpawner.SpawnedName, child.name, "named");
            Check.Equal(Vector3.zero, child.localPosition, "at the owner's origin");
            Check.Equal(Vector3.one, child.localScale, "unscaled");
            SkPlainSprite sprite = child.GetComponent<SkPlainSprite>();
            Check.True(sprite != null, "a plain sprite");
            // 1365 pixels span the orthographic height of 2 units: 64 pixels are 0.0938 units wide.
            Check.Near(64f * 2f / 1365f, GameUtils.MeasureSpriteWidth(child.gameObject), 1e-4f, "the whole texture at 1365 pixels per 2 units");
            Object.DestroyImmediate(owner);
        }

        [Test]
        public void ClocksDigestsAnglesAndParticleScaling()
        {
            // Between two reads of the class library's clock, however long the calls took.
            DateTime epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);
            long before = (long)(DateTime.UtcNow - epoch).TotalSeconds;
            int seconds = GameUtils.UnixSeconds();
            long ms = GameUtils.UnixMilliseconds();
            long after = (long)(DateTime.UtcNow - epoch).TotalSeconds;
            Check.True(seconds >= before && seconds <= after, "Unix seconds");
            Check.True(ms / 1000 >= before && ms / 1000 <= after, "Unix milliseconds");

            Check.Equal("d41d8cd98f00b204e9800998ecf8427e", GameUtils.HexDigest(""), "digest of nothing");
            Check.Equal("900150983cd24fb0d6963f7d28e17f72", GameUtils.HexDigest("abc"), "lower-case hex");

            Check.Equal(0f, FaceTarget.Angle(Vector3.zero, new Vector3(0f, 5f, 0f)), "straight above");
            Check.Near(-45f, FaceTarget.Angle(Vector3.zero, new Vector3(1f, 1f, 0f)), 1e-4f, "up and right");
            Check.Near(45f, FaceTarget.Angle(Vector3.zero, new Vector3(-1f, 1f, 0f)), 1e-4f, "up and left");
            Check.Near(135f, FaceTarget.Angle(Vector3.zero, new Vector3(-1f, -1f, 0f)), 1e-4f, "down and left");
            Check.Near(-135f, FaceTarget.Angle(Vector3.zero, new Vector3(1f, -1f, 0f)), 1e-4f, "down and right");

            GameObject owner = new GameObject("particles");
            ParticleSystem system = owner.AddComponent<ParticleSystem>();
            GameObject child = new GameObject("child");
            child.transform.parent = owner.transform;
            child.transform.localScale = new Vector3(1f, 2f, 3f);
            foreach (float speed in new[] { 0.01f, 0.02f })
            {
                system.startSpeed = speed;
                system.startSize = 1f;
                owner.transform.localPosition = new Vector3(1f, 1f, 1f);
                owner.transform.localScale = Vector3.one;
                child.transform.localScale = new Vector3(1f, 2f, 3f);
                ParticleScaler.Scale(owner, 2f);
                Check.Equal(speed == 0.01f ? 0.01f : 0.04f, system.startSpeed, "start speed " + speed);
                Check.Equal(2f, system.startSize, "start size");
                Check.Equal(new Vector3(2f, 2f, 2f), owner.transform.localPosition, "position");
                Check.Equal(new Vector3(2f, 2f, 1f), owner.transform.localScale, "x and y scale");
                Check.Equal(new Vector3(2f, 4f, 3f), child.transform.localScale, "children too");
            }
            Native.StopParticleSystem(system);
            Object.DestroyImmediate(owner);
        }
    }
}
