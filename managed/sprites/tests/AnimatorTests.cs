using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class AnimatorTests
    {
        // A plain sprite over a collection of three quads with an animator whose clip shows
        // sprites 0, 1, 2 at 10 fps, every frame firing its event.
        sealed class Rig
        {
            public SkSpriteCatalog catalog;
            public SkPlainSprite sprite;
            public SkSpriteAnimator animator;
            public SkSpriteAnimationClip clip;
            public List<string> log = new List<string>();

            public Rig(SkSpriteAnimationClip.PlayMode mode, int frames)
            {
                Material material = KitFixtures.SpriteMaterial();
                SkSpriteEntry[] entries = { KitFixtures.Quad("a", 1f, 1f), KitFixtures.Quad("b", 1f, 1f), KitFixtures.Quad("c", 1f, 1f) };
                foreach (SkSpriteEntry e in entries)
                    e.material = material;
                catalog = KitFixtures.Catalog(entries);
                catalog.materials = new Material[] { material };
                sprite = SkPlainSprite.AddComponent(new GameObject("animated"), catalog, 0);
                clip = new SkSpriteAnimationClip();
                clip.clipName = "walk";
                clip.frameRate = 10f;
                clip.playMode = mode;
                clip.frameList = new SkSpriteAnimationFrame[frames];
                for (int i = 0; i < frames; i++)
                {
                    clip.frameList[i] = new SkSpriteAnimationFrame();
                    clip.frameList[i].spriteCatalog = catalog;
                    clip.frameList[i].spriteIndex = i % 3;
                    clip.frameList[i].firesEvent = true;
                }
                SkSpriteAnimationLibrary library = sprite.gameObject.AddComponent<SkSpriteAnimationLibrary>();
                library.entries = new SkSpriteAnimationClip[] { clip };
                animator = SkSpriteAnimator.AddTo(sprite.gameObject, library, 0);
                animator.FrameEventFired = (a, c, f) => log.Add("e" + f);
                animator.ClipCompleted = (a, c) => log.Add("done:" + a.Running);
            }

            // The shown sprite after each step of dt seconds.
            public string Steps(int count, float dt)
            {
                var shown = new List<string>();
                for (int i = 0; i < count; i++)
                {
                    animator.AdvancePlayhead(dt);
                    shown.Add(sprite.GetSpriteIndex().ToString());
                }
                return string.Join(",", shown.ToArray());
            }

            public string Events()
            {
                string text = string.Join(",", log.ToArray());
                log.Clear();
                return text;
            }

            public void Clean()
            {
                KitFixtures.Destroy(sprite);
                KitFixtures.Destroy(catalog);
            }
        }

        [Test]
        public void ThreeFramesAtTenFpsFollowThePlayMode()
        {
            var cases = new[]
            {
                new { mode = SkSpriteAnimationClip.PlayMode.Repeat, shown = "1,2,0,1,2,0", running = true },
                new { mode = SkSpriteAnimationClip.PlayMode.BackAndForth, shown = "1,2,1,0,1,2", running = true },
                new { mode = SkSpriteAnimationClip.PlayMode.PlayOnce, shown = "1,2,2,2,2,2", running = false },
            };
            foreach (var c in cases)
            {
                Rig rig = new Rig(c.mode, 3);
                rig.animator.PlayClip(rig.clip);
                Check.Equal(0, rig.sprite.GetSpriteIndex(), c.mode + ": starts on frame 0");
                Check.Equal("e0", rig.Events(), c.mode + ": frame 0's event on the jump");
                Check.Equal(c.shown, rig.Steps(6, 0.1f), c.mode + ": frames every 0.1 s");
                Check.Equal(c.running, rig.animator.Running, c.mode + ": still running");
                rig.Clean();
            }
        }

        [Test]
        public void APlayOnceClipReportsItsEndOnceAfterStopping()
        {
            Rig rig = new Rig(SkSpriteAnimationClip.PlayMode.PlayOnce, 3);
            rig.animator.PlayClip(rig.clip);
            rig.animator.AdvancePlayhead(0.1f);
            rig.Events();
            // One long step from frame 1 past the end: frame 2 shown, its event, then the end.
            rig.animator.AdvancePlayhead(0.4f);
            Check.Equal(2, rig.sprite.GetSpriteIndex(), "the last frame stays");
            Check.Equal("e2,done:False", rig.Events(), "the last event, then completion with Running already false");
            rig.Steps(3, 0.1f);
            Check.Equal("", rig.Events(), "later steps do nothing");

            // Playing a null clip also reports with Running false, so a clip started from the
            // handler keeps playing.
            rig.animator.ClipCompleted = (a, c) => a.PlayClip(rig.clip);
            CapturedLog errors = CapturedLog.Of(() => rig.animator.PlayByName("missing"));
            Check.Equal(2, errors.Texts.Length, "the look-up's error and the null clip's");
            Check.True(rig.animator.Running, "the clip started by the handler runs");
            rig.Clean();
        }

        [Test]
        public void WrappingAndTurningStepsFireEveryFramePassed()
        {
            Rig rig = new Rig(SkSpriteAnimationClip.PlayMode.Repeat, 4);
            rig.animator.PlayClip(rig.clip);
            rig.Events();
            rig.animator.AdvancePlayhead(0.25f);
            Check.Equal("e1,e2", rig.Events(), "2.5 frames on");
            rig.animator.AdvancePlayhead(0.25f);
            Check.Equal("e3,e0,e1", rig.Events(), "the wrap fires 3, 0 and 1 in order");
            rig.Clean();

            Rig tail = new Rig(SkSpriteAnimationClip.PlayMode.RepeatTail, 6);
            tail.clip.loopFirstFrame = 2;
            tail.animator.PlayClip(tail.clip);
            var frames = new List<string>();
            for (int t = 1; t <= 9; t++)
            {
                tail.animator.AdvancePlayhead(0.1f);
                frames.Add(tail.animator.FrameAtPlayhead.ToString());
            }
            Check.Equal("1,2,3,4,5,2,3,4,5", string.Join(",", frames.ToArray()), "the tail repeats from frame 2");
            tail.Clean();
        }

        [Test]
        public void EmptyAndOneFrameClipsNeverDivideByZero()
        {
            foreach (SkSpriteAnimationClip.PlayMode mode in new[] { SkSpriteAnimationClip.PlayMode.Repeat, SkSpriteAnimationClip.PlayMode.BackAndForth,
                                                                  SkSpriteAnimationClip.PlayMode.RepeatTail, SkSpriteAnimationClip.PlayMode.PlayOnce })
            {
                Rig one = new Rig(mode, 1);
                one.clip.loopFirstFrame = 3;
                one.animator.PlayClip(one.clip);
                Check.Equal("0,0,0", one.Steps(3, 0.15f), mode + ": one frame stays");
                Check.Equal(0, one.animator.FrameAtPlayhead, mode + ": frame at the play position");
                one.animator.ShowFrameAt(-4);
                Check.Equal(0, one.sprite.GetSpriteIndex(), mode + ": a negative frame wraps inside the clip");

                Rig none = new Rig(mode, 3);
                none.clip.frameList = new SkSpriteAnimationFrame[0];
                none.animator.PlayClip(none.clip);
                Check.False(none.animator.Running, mode + ": an empty clip does not run");
                none.animator.AdvancePlayhead(0.5f);
                none.animator.ShowFrameAt(2);
                Check.Equal(0, none.animator.FrameAtPlayhead, mode + ": no frame");
                one.Clean();
                none.Clean();
            }
        }

        [Test]
        public void HoldingStopsTheAdvanceWithoutMovingThePosition()
        {
            Rig rig = new Rig(SkSpriteAnimationClip.PlayMode.Repeat, 3);
            rig.animator.PlayClip(rig.clip);
            SkSpriteAnimator.AllHeld = true;
            Check.Equal("0,0", rig.Steps(2, 0.1f), "every animator held");
            SkSpriteAnimator.AllHeld = false;
            rig.animator.Hold();
            Check.Equal("0", rig.Steps(1, 0.1f), "its own hold");
            rig.animator.Release();
            Check.Equal("1", rig.Steps(1, 0.1f), "continues from the same place");
            rig.animator.PlayClip(rig.clip);
            Check.Equal(1, rig.sprite.GetSpriteIndex(), "playing the running clip again keeps the position");
            rig.animator.PlaybackFps = -1f;
            Check.Equal(10f, rig.animator.PlaybackFps, "a negative rate restores the clip's own");
            rig.Clean();
        }

        [Test]
        public void ElapsedTimeIsZeroWithoutAClipAndARateOfZeroStandsStill()
        {
            Rig rig = new Rig(SkSpriteAnimationClip.PlayMode.Repeat, 3);
            Check.Equal(0f, rig.animator.ElapsedSeconds, "an animator made by AddTo, before any play");

            rig.clip.frameRate = 0f;
            rig.animator.PlayClipAtFrame(rig.clip, 1);
            Check.Equal(1, rig.sprite.GetSpriteIndex(), "played at frame 1: shows it");
            Check.False(rig.animator.Running, "a rate of 0 stands still");
            Check.Equal(0f, rig.animator.ElapsedSeconds, "no time passes");
            Check.Equal("1,1", rig.Steps(2, 0.1f), "steps leave the frame");
            Check.Equal(1, rig.animator.FrameAtPlayhead, "the play position stays a number");

            rig.animator.PlayClip(rig.clip);
            Check.Equal(0, rig.sprite.GetSpriteIndex(), "played from its start: frame 0");
            Check.False(rig.animator.Running, "stopped there");
            Check.Equal(0f, rig.animator.ElapsedSeconds, "still no time");
            rig.Clean();
        }
    }
}
