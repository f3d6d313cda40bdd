using QuarnEngine;

// Meters the signal the mixer hands this object's filter chain: on an audio source the source's
// own mix after its distance attenuation and pan, on the listener the whole mix. The audio
// callback keeps the root mean square of each block's left and right channels and passes the
// block on unchanged; the main thread reads the latest pair. The callback runs on the mixer
// thread with a sound device (and on the main thread when the silent output is advanced there).
public class AudioSceneLevelMeter : MonoBehaviour
{
    volatile float left;
    volatile float right;
    volatile int blocks;

    public float Left { get { return left; } }
    public float Right { get { return right; } }
    // Blocks metered so far: 0 until the mixer has run the filter.
    public int Blocks { get { return blocks; } }

    void OnAudioFilterRead(float[] data, int channels)
    {
        if (channels < 1)
            return;
        int frames = data.Length / channels;
        if (frames == 0)
            return;
        double l = 0.0, r = 0.0;
        for (int i = 0; i < frames; ++i)
        {
            float a = data[i * channels];
            float b = channels > 1 ? data[i * channels + 1] : a;
            l += a * a;
            r += b * b;
        }
        left = (float)System.Math.Sqrt(l / frames);
        right = (float)System.Math.Sqrt(r / frames);
        blocks = blocks + 1;
    }
}
