namespace QuarnEngine
{
    // The managed mirror of a character controller (class ID 143). Its members come with its own API.
    public class CharacterController : Collider
    {
    }
}
