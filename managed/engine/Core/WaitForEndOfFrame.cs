namespace QuarnEngine
{
    /// Yielded by a coroutine to resume after the frame is rendered, before it is presented.
    public sealed class WaitForEndOfFrame
    {
        public WaitForEndOfFrame()
        {
        }
    }
}
