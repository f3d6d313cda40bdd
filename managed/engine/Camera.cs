namespace QuarnEngine
{
    // The managed mirror of a camera (class ID 20). Its members come with its own API.
    public class Camera : Behaviour
    {
    }
}
