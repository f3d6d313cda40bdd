namespace QuarnEngine
{
    /// Yielded by a coroutine to resume at the next fixed step.
    public sealed class WaitForFixedUpdate
    {
    }
}
