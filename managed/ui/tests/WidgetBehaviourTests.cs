using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class WidgetBehaviourTests
    {
        // An atlas of 8 x 8 sprites named as given, in that list order.
        static UISpriteAtlas Atlas(params string[] names)
        {
            Material m = UIFixtures.Material("frames");
            m.mainTexture = new Texture2D(64, 64);
            UISpriteAtlas atlas = new GameObject("frames atlas").AddComponent<UISpriteAtlas>();
            atlas.AtlasMaterial = m;
            for (int i = 0; i < names.Length; ++i)
            {
                UISpriteRecord r = new UISpriteRecord();
                r.recordName = names[i];
                r.outerArea = new Rect(8f * i, 0f, 8f + i, 8f);
                r.innerArea = r.outerArea;
                atlas.SpriteRecords.Add(r);
            }
            return atlas;
        }

        static UIAtlasSprite Sprite(GameObject go, UISpriteAtlas atlas)
        {
            UIAtlasSprite s = go.AddComponent<UIAtlasSprite>();
            s.SpriteAtlas = atlas;
            return s;
        }

        [Test]
        public void AFlipbookStepsThroughItsPrefixedFramesOnePerFrame()
        {
            UISpriteAtlas atlas = Atlas("b2", "a1", "b1");
            GameObject top = new GameObject("flip root");
            try
            {
                GameObject go = new GameObject("flip");
                go.transform.parent = top.transform;
                UIAtlasSprite sprite = Sprite(go, atlas);
                UISpriteFlipbook book = go.AddComponent<UISpriteFlipbook>();
                book.namePrefix = "b";
                book.Start();
                Check.Equal("b1,b2", string.Join(",", book.FrameNames.ToArray()), "the b frames in name order");

                // 30 fps, 0.1 s per engine frame: one frame per engine frame all the same.
                book.NamePrefix = "";
                Check.Equal("a1,b1,b2", string.Join(",", book.FrameNames.ToArray()), "all frames");
                string[] shown = { "b1", "b2", "a1", "b1" };
                for (int i = 0; i < shown.Length; ++i)
                {
                    book.Step(0.1f);
                    Check.Equal(shown[i], sprite.SpriteName, "frame " + i);
                }
                Check.True(go.transform.localScale == new Vector3(10f, 8f, 1f), "snapped to b1's 10 x 8: " + go.transform.localScale);

                // Unlooped: frames 1 and 2, then it stops on 2 with the index back at 0.
                book.Loops = false;
                book.Restart();
                Check.Equal("a1", sprite.SpriteName, "restart shows the first frame");
                book.Step(0.1f);
                book.Step(0.1f);
                Check.Equal("b2", sprite.SpriteName, "index 2");
                book.Step(0.1f);
                Check.False(book.IsPlaying, "stopped");
                Check.Equal("b2", sprite.SpriteName, "still showing index 2");
                Check.Equal(0, book.FrameIndex, "index back at 0");

                // A frame rate of 0 leaves the sprite.
                book.Restart();
                book.FramesPerSecond = 0;
                book.Step(1f);
                Check.Equal("a1", sprite.SpriteName, "no frame rate, no frames");
            }
            finally
            {
                Object.DestroyImmediate(top);
                Object.DestroyImmediate(atlas.gameObject);
            }
        }

        [Test]
        public void AStateImageButtonShowsItsLookForTheColliderAndThePointer()
        {
            UISpriteAtlas atlas = Atlas("idle", "over", "down", "off");
            GameObject top = new GameObject("button root");
            try
            {
                GameObject go = new GameObject("button");
                go.transform.parent = top.transform;
                go.AddComponent<BoxCollider>();
                GameObject face = new GameObject("face");
                face.transform.parent = go.transform;
                UIAtlasSprite sprite = Sprite(face, atlas);
                UIStateImageButton button = go.AddComponent<UIStateImageButton>();
                Check.True(button.targetSprite == sprite, "found below on wake-up");
                button.normalSprite = "idle";
                button.hoverSprite = "over";
                button.pressedSprite = "down";
                button.disabledSprite = "off";
                button.Refresh();
                Check.Equal("idle", sprite.SpriteName, "enabled, not hovered");

                button.IsEnabled = false;
                Check.False(go.GetComponent<Collider>().enabled, "the collider is off");
                Check.Equal("off", sprite.SpriteName, "disabled look at once");
                Check.True(face.transform.localScale == new Vector3(11f, 8f, 1f), "snapped to its size");
                sprite.SetSpriteName("idle");
                button.IsEnabled = false;
                Check.Equal("idle", sprite.SpriteName, "the same value refreshes nothing");

                button.IsEnabled = true;
                Check.Equal("idle", sprite.SpriteName, "enabled again");
                button.OnHoverStateChanged(true);
                Check.Equal("over", sprite.SpriteName, "hovered");
                button.OnPressStateChanged(true);
                Check.Equal("down", sprite.SpriteName, "pressed");
                UICamera.SetHover(go, true);
                button.OnPressStateChanged(false);
                Check.Equal("over", sprite.SpriteName, "released over it");
                UICamera.SetHover(go, false);
                button.OnPressStateChanged(false);
                Check.Equal("idle", sprite.SpriteName, "released elsewhere");
            }
            finally
            {
                UICamera.hoverEntries.Clear();
                Object.DestroyImmediate(top);
                Object.DestroyImmediate(atlas.gameObject);
            }
        }

        [Test]
        public void DriversCopyTheirFieldsIntoTheWidgetAndThePanel()
        {
            GameObject go = new GameObject("driven");
            try
            {
                UIDrawPanel panel = go.AddComponent<UIDrawPanel>();
                UITestQuad quad = go.AddComponent<UITestQuad>();
                UIAlphaDriver alpha = go.AddComponent<UIAlphaDriver>();
                Check.Equal(1f, quad.Alpha, "awake applies the default at once");
                alpha.driveAlpha = 1.5f;
                alpha.LateUpdate();
                Check.Equal(1f, panel.Alpha, "the panel clamps");
                Check.Equal(1.5f, quad.Alpha, "the widget does not");
                alpha.driveAlpha = 0.25f;
                alpha.LateUpdate();
                Check.Equal(0.25f, panel.Alpha, "both follow");
                Check.Equal(0.25f, quad.Alpha, "both follow");

                // The colour driver on a widget drawn by the panel above it.
                panel.Alpha = 1f;
                quad = UIFixtures.Widget<UITestQuad>(go, "tinted", UIFixtures.Material("driven"), 0);
                UIColorDriver colour = quad.gameObject.AddComponent<UIColorDriver>();
                colour.driveColour = new Color(1f, 0f, 0f, 1f);
                colour.LateUpdate();
                Check.True(quad.Color == new Color(1f, 0f, 0f, 1f), "the widget's colour");
                panel.LateUpdate();
                Check.False(quad.IsDirty, "built");
                colour.LateUpdate();
                Check.False(quad.IsDirty, "an unchanged colour leaves the widget clean");
                colour.driveColour = Color.green;
                colour.LateUpdate();
                Check.True(quad.IsDirty, "a new one marks it");
            }
            finally
            {
                Object.DestroyImmediate(go);
            }
        }
    }
}
