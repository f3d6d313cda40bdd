namespace QuarnEngine
{
    // The managed mirror of an audio source (class ID 82). Its members come with its own API.
    public class AudioSource : Behaviour
    {
    }
}
