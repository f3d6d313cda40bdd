namespace QuarnEngine
{
    /// The managed mirror of a legacy particle emitter (class ID 88). Its members come with its own API.
    public class ParticleEmitter : Component
    {
    }
}
