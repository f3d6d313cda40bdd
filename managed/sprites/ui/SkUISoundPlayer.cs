using QuarnEngine;

/// The one place the UI plays short sounds through: a single behaviour with one audio source,
/// made on first use when the scene has none, playing each clip once at the listener's volume.
public class SkUISoundPlayer : MonoBehaviour
{
    /// The name of the object made for the player when the scene has none.
    public const string ObjectName = "SkUISoundPlayer";

    static SkUISoundPlayer shared;
    /// The audio source the clips play through, found or added when the player wakes.
    public AudioSource source;

    /// Told of every clip played and its volume scale (the silent output of tests has no ears).
    public static System.Action<AudioClip, float> playedSink;

    /// The player, found in the scene or made on first use.
    public static SkUISoundPlayer Shared
    {
        get
        {
            if (shared == null)
            {
                shared = (SkUISoundPlayer)Object.FindObjectOfType(typeof(SkUISoundPlayer));
                if (shared == null)
                    shared = new GameObject(ObjectName).AddComponent<SkUISoundPlayer>();
            }
            return shared;
        }
    }

    // A second player removes its own component and leaves the first in charge.
    void Awake()
    {
        if (shared == null)
            shared = this;
        else if (shared != this)
        {
            Object.Destroy(this);
            return;
        }
        PrepareSource();
    }

    /// Finds or adds the audio source and keeps it from playing on wake.
    public void PrepareSource()
    {
        if (source == null)
        {
            source = GetComponent<AudioSource>();
            if (source == null)
                source = gameObject.AddComponent<AudioSource>();
        }
        source.playOnAwake = false;
    }

    /// Plays the clip once through the player's audio source; the volume scale is the listener's volume, which
    /// the mixer applies once more.
    public void PlayClip(AudioClip clip)
    {
        float scale = AudioListener.volume;
        source.PlayOneShot(clip, scale);
        if (playedSink != null)
            playedSink(clip, scale);
    }
}
