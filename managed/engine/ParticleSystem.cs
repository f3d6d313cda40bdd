namespace QuarnEngine
{
    // The managed mirror of a particle system (class ID 198). Its members come with its own API.
    public class ParticleSystem : Component
    {
    }
}
