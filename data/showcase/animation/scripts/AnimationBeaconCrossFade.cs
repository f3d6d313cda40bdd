using QuarnEngine;

// Cross-fades the beacon's legacy Animation between its two clips: each plays alone for `hold`
// seconds, then the other fades in over `fade` seconds while the first fades out, and so on.
public class AnimationBeaconCrossFade : MonoBehaviour
{
    public AnimationClip first;
    public AnimationClip second;
    public float hold = 2f;
    public float fade = 1f;

    Animation player;
    bool onSecond;
    float switchAt;

    // What the beacon plays now: one clip, or the fade from one to the other with how far it is.
    public string Describe()
    {
        string from = onSecond ? first.name : second.name;
        string to = onSecond ? second.name : first.name;
        float into = Time.time - (switchAt - hold - fade);
        if (Time.time < hold || into >= fade)
            return Time.time < hold ? first.name : to;
        return from + " -> " + to + " " + ((int)(100 * into / fade)).ToString() + "%";
    }

    void Start()
    {
        player = GetComponent<Animation>();
        player.Play(first.name);
        switchAt = hold;
    }

    void Update()
    {
        if (Time.time < switchAt)
            return;
        onSecond = !onSecond;
        player.CrossFade(onSecond ? second.name : first.name, fade);
        switchAt += hold + fade;
    }
}
