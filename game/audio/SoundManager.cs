using System.Collections;
using System.Collections.Generic;
using QuarnEngine;

// The game's one player of audio: each clip plays on its own child object (named after the clip)
// with its own audio source, created on first use and reused, so a repeated sound restarts.
public class SoundManager : MonoBehaviour
{
    public const string MusicMutedKey = "musicMuted";
    public const string SoundMutedKey = "soundMuted";
    // Music clips carry this text in their names.
    public const string MusicMarker = "music";

    public static SoundManager instance;

    public AudioClip music;
    public AudioClip click;
    public AudioClip move;
    public AudioClip merge;
    public AudioClip newBest;
    public AudioClip win;
    public AudioClip spare1;
    public AudioClip spare2;

    public List<GameObject> sources;

    void Awake()
    {
        sources = new List<GameObject>();
        instance = this;
        GameGlobals.musicMuted = PlayerPrefs.GetInt(MusicMutedKey, 0);
        GameGlobals.soundMuted = PlayerPrefs.GetInt(SoundMutedKey, 0);
    }

    public void PlaySound(AudioClip clip)
    {
        if (GameGlobals.soundMuted == 1 || clip == null)
            return;
        StartCoroutine(PlayRoutine(clip, 1f, false));
    }

    public void PlaySoundLooped(AudioClip clip, bool loop)
    {
        if (GameGlobals.soundMuted == 1 || clip == null)
            return;
        StartCoroutine(PlayRoutine(clip, 1f, loop));
    }

    public void PlayMusic(AudioClip clip)
    {
        if (GameGlobals.musicMuted == 1 || clip == null)
            return;
        StopMusic();
        StartCoroutine(PlayRoutine(clip, 0.3f, true));
    }

    public void StopMusic()
    {
        foreach (GameObject sound in sources)
            if (sound.name.Contains(MusicMarker))
            {
                sound.GetComponent<AudioSource>().Stop();
                sound.SetActive(false);
            }
    }

    public void StopSound(AudioClip clip)
    {
        if (clip == null)
            return;
        StartCoroutine(StopRoutine(clip));
    }

    public AudioSource FindSource(QuarnEngine.Object named)
    {
        if (named == null)
            return null;
        foreach (GameObject sound in sources)
            if (sound.name == named.name)
                return sound.GetComponent<AudioSource>();
        return null;
    }

    public IEnumerator PlayRoutine(AudioClip clip, float volume, bool loop)
    {
        bool found = false;
        foreach (GameObject sound in sources)
            if (sound.name == clip.name)
            {
                sound.SetActive(true);
                AudioSource source = sound.GetComponent<AudioSource>();
                source.volume = volume;
                source.loop = loop;
                source.Stop();
                source.Play(0);
                found = true;
                break;
            }
        if (!found)
        {
            GameObject sound = new GameObject(clip.name);
            sound.transform.parent = transform;
            AudioSource source = sound.AddComponent<AudioSource>();
            source.clip = clip;
            source.volume = volume;
            source.Play(0);
            source.loop = loop;
            sources.Add(sound);
        }
        yield return null;
    }

    public IEnumerator StopRoutine(AudioClip clip)
    {
        foreach (GameObject sound in sources)
            if (sound.name == clip.name)
            {
                sound.GetComponent<AudioSource>().Stop();
                sound.SetActive(false);
                break;
            }
        yield return null;
    }
}
