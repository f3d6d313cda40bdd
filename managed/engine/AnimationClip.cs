namespace QuarnEngine
{
    // The managed mirror of an animation clip (class ID 74). Its members come with its own API.
    public class AnimationClip : Object
    {
    }
}
