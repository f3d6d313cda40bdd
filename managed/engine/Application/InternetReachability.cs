namespace QuarnEngine
{
    /// How the device can reach the internet.
    public enum InternetReachability
    {
        /// The internet cannot be reached.
        NotReachable = 0,
        /// Reachable through the mobile carrier's data network.
        ReachableViaCarrierDataNetwork = 1,
        /// Reachable through a local network (Wi-Fi or cable).
        ReachableViaLocalAreaNetwork = 2,
    }
}
