namespace QuarnEngine
{
    /// How the device can reach the internet.
    public enum InternetReachability
    {
        NotReachable = 0,
        ReachableViaCarrierDataNetwork = 1,
        ReachableViaLocalAreaNetwork = 2,
    }
}
