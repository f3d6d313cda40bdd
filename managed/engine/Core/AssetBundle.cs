namespace QuarnEngine
{
    /// An asset bundle: the result type of AssetBundleCreateRequest. This engine reads no asset
    /// bundles (the player's data are its own serialized files), so no instance is ever made and a
    /// request's assetBundle is always null.
    public sealed class AssetBundle : Object
    {
    }
}
