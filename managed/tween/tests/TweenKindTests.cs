using System.Collections;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnTween.Tests
{
    public class TweenKindTests
    {
        static void RunOut(GameObject owner, float frameTime, int frames)
        {
            for (int frame = 0; frame < frames; ++frame)
                TweenFrames.Frame(frameTime, owner);
        }

        [Test]
        public void ShakesAndPunchesEndOnTheirStart()
        {
            TweenFrames.Begin();
            GameObject owner = new GameObject("shaken");
            Vector3 start = new Vector3(1f, 2f, 3f);
            owner.transform.position = start;
            HashTween.TweenShakePosition(owner, new Vector3(1f, 0f, 0f), 0.5f);
            bool within = true;
            for (int frame = 0; frame < 8; ++frame)
            {
                TweenFrames.Frame(0.1f, owner);
                Vector3 at = owner.transform.position;
                within &= Mathf.Abs(at.x - start.x) <= 1f && at.y == start.y && at.z == start.z;
            }
            Check.Equal(0, TweenFrames.Count(owner), "the shake is over");
            Check.True(within, "the shake stays within its amount on x alone");
            Check.Equal(start, owner.transform.position, "and ends on its start");
            Check.Equal(0, TweenFrames.Count(owner), "then is gone");

            HashTween.TweenPunchPosition(owner, HashTween.Hash("amount", new Vector3(0f, -2f, 0f), "time", 1f, "easetype", "linear"));
            TweenFrames.Frame(0.05f, owner);
            TweenFrames.Frame(0.05f, owner);
            Check.True(owner.transform.position.y < start.y, "the first swing goes toward negative y");
            Check.Equal(HashTween.EaseType.Punch, owner.GetComponent<HashTween>().easing, "punches always use the punch curve");
            RunOut(owner, 0.05f, 30);
            Check.Near(start.y, owner.transform.position.y, 1e-4f, "back on its start");
            Check.True(owner.transform.position.x == start.x && owner.transform.position.z == start.z, "x and z never move");

            owner.transform.localScale = new Vector3(2f, 2f, 2f);
            HashTween.TweenPunchScale(owner, Vector3.one, 0.5f);
            RunOut(owner, 0.05f, 15);
            Check.Equal(new Vector3(2f, 2f, 2f), owner.transform.localScale, "a punched scale ends on its start");
            Object.DestroyImmediate(owner);
            TweenFrames.End();
        }

        [Test]
        public void RotationsTakeTheShorterWayOrWholeTurns()
        {
            TweenFrames.Begin();
            GameObject owner = new GameObject("turned");
            owner.transform.eulerAngles = new Vector3(0f, 350f, 0f);
            HashTween.TweenRotateTo(owner, new Vector3(0f, 10f, 0f), 0.5f);
            TweenFrames.Frame(0.1f, owner);
            Check.Near(370f, owner.GetComponent<HashTween>().vectorValues[1].y, 1e-3f, "the end is stored as 370");
            RunOut(owner, 0.1f, 6);
            Check.Near(10f, owner.transform.eulerAngles.y, 1e-3f, "turned 20 degrees forward");

            HashTween.TweenRotateAdd(owner, HashTween.Hash("y", 90f, "speed", 45f));
            TweenFrames.Frame(0.1f, owner);
            Check.Near(2f, owner.GetComponent<HashTween>().duration, 1e-4f, "90 degrees at 45 a second");
            HashTween.StopTweens();
            Object.DestroyImmediate(owner);

            GameObject looker = new GameObject("looker");
            HashTween.TweenLookTo(looker, HashTween.Hash("looktarget", new Vector3(10f, 0f, 0f), "time", 0.2f, "easetype", "linear"));
            RunOut(looker, 0.1f, 4);
            Check.Near(90f, looker.transform.eulerAngles.y, 1e-3f, "faces the point");
            CapturedLog log = CapturedLog.Of(() => { HashTween.TweenLookTo(looker, HashTween.Hash("time", 0.2f)); TweenFrames.Frame(0.1f, looker); });
            Check.Equal(1, log.Texts.Length, "no look target: an error");
            Check.Equal(0, TweenFrames.Count(looker), "and no tween");
            Check.Equal(0, HashTween.registry.Count, "nothing registered");
            Object.DestroyImmediate(looker);
            TweenFrames.End();
        }

        [Test]
        public void EveryMaterialGetsItsOwnColourRow()
        {
            TweenFrames.Begin();
            GameObject owner = new GameObject("painted");
            MeshRenderer drawn = owner.AddComponent<MeshRenderer>();
            Shader diffuse = Shader.Find("Diffuse");
            Color[] starts = { Color.red, Color.green, new Color(0f, 0f, 1f, 1f) };
            Material[] materials = new Material[3];
            for (int i = 0; i < 3; ++i)
            {
                materials[i] = new Material(diffuse);
                materials[i].color = starts[i];
            }
            drawn.materials = materials;
            HashTween.TweenColorTo(owner, HashTween.Hash("color", Color.white, "time", 0.5f));
            TweenFrames.Frame(0.25f, owner);
            HashTween tween = owner.GetComponent<HashTween>();
            Check.Equal(3, tween.colorTable.GetLength(0), "three rows");
            for (int i = 0; i < 3; ++i)
                Check.Equal(starts[i], tween.colorTable[i, 0], "row " + i + " starts at its own colour");
            TweenFrames.Frame(0.25f, owner);
            Color half = drawn.materials[0].color;
            Check.True(half.r == 1f && half.g > 0.4f && half.g < 0.6f, "linear by default: halfway at half time");
            RunOut(owner, 0.25f, 3);
            foreach (Material m in drawn.materials)
                Check.Equal(Color.white, m.color, "every material ends white");

            // A parent with a child: two tweens, the child's without callbacks.
            GameObject child = new GameObject("child");
            child.transform.parent = owner.transform;
            HashTween.TweenColorTo(owner, HashTween.Hash("alpha", 0.5f, "time", 0.5f));
            Check.Equal(1, TweenFrames.Count(child), "the child gets its own tween");
            Check.True(child.GetComponent<HashTween>().args.Contains(TweenKeys.isChild), "marked as a child's");
            HashTween.StopTweens();
            HashTween.TweenColorTo(owner, HashTween.Hash("alpha", 0.5f, "includechildren", false));
            TweenFrames.Frame(0f, child);
            Check.Equal(0, TweenFrames.Count(child), "no child tween when told so");
            Object.DestroyImmediate(owner);
            TweenFrames.End();
        }

        [Test]
        public void GUIElementsComeBeforeRenderersAndTakeTheColour()
        {
            TweenFrames.Begin();
            // A GUI texture beside a renderer: only the GUI texture is coloured.
            GameObject picture = new GameObject("picture");
            GUITexture texture = (GUITexture)picture.AddComponent(typeof(GUITexture));
            MeshRenderer drawn = picture.AddComponent<MeshRenderer>();
            Material material = new Material(Shader.Find("Diffuse"));
            material.color = Color.red;
            drawn.materials = new[] { material };
            texture.color = new Color(0f, 0f, 0f, 1f);
            HashTween.TweenColorTo(picture, HashTween.Hash("color", Color.white, "time", 0.5f));
            TweenFrames.Frame(0.25f, picture);
            Check.Equal(1, picture.GetComponent<HashTween>().colorTable.GetLength(0), "one row");
            RunOut(picture, 0.25f, 3);
            Check.Equal(Color.white, texture.color, "the GUI texture ends white");
            Check.Equal(Color.red, drawn.materials[0].color, "the renderer is left alone");

            // A GUI text: its own material's colour.
            GameObject label = new GameObject("label");
            GUIText text = (GUIText)label.AddComponent(typeof(GUIText));
            text.material.color = new Color(0f, 1f, 0f, 1f);
            HashTween.TweenColorTo(label, HashTween.Hash("alpha", 0.25f, "time", 0.5f));
            TweenFrames.Frame(0.25f, label);
            Check.Equal(new Color(0f, 1f, 0f, 1f), label.GetComponent<HashTween>().colorTable[0, 0], "starts at it");
            RunOut(label, 0.25f, 3);
            Check.Equal(new Color(0f, 1f, 0f, 0.25f), text.material.color, "the text's material ends at alpha 0.25");
            Object.DestroyImmediate(picture);
            Object.DestroyImmediate(label);
            TweenFrames.End();
        }

        [Test]
        public void SoundsLastTheirClipAndVolumesEase()
        {
            TweenFrames.Begin();
            Native.StartAudio();
            GameObject owner = new GameObject("sound");
            AudioClip clip = AudioClip.Create("three seconds", 3 * 44100, 1, 44100, false, false);
            HashTween.TweenOneShotSound(owner, HashTween.Hash("audioclip", clip, "pitch", 2f));
            TweenFrames.Frame(0.1f, owner);
            HashTween shot = owner.GetComponent<HashTween>();
            Check.Near(1.5f, shot.duration, 1e-4f, "a 3 s clip at pitch 2 lasts 1.5 s");
            Check.True(owner.GetComponent<AudioSource>() != null, "a source was added for it");
            HashTween.StopTweens();
            TweenFrames.Frame(0f, owner);

            AudioSource source = owner.GetComponent<AudioSource>();
            source.volume = 1f;
            source.pitch = 1f;
            HashTween.TweenAudioTo(owner, HashTween.Hash("pitch", 0.5f, "time", 0.5f));
            RunOut(owner, 0.25f, 4);
            Check.Equal(0.5f, source.pitch, "the pitch ends exactly");
            Check.Equal(1f, source.volume, "the volume stays");

            GameObject silent = new GameObject("silent");
            CapturedLog log = CapturedLog.Of(() => HashTween.TweenAudioFrom(silent, HashTween.Hash("volume", 0f)));
            Check.Equal(1, log.Texts.Length, "no source: an error");
            Check.Equal(0, TweenFrames.Count(silent), "and no tween");
            Object.DestroyImmediate(owner);
            Object.DestroyImmediate(silent);
            TweenFrames.End();
        }
    }
}
