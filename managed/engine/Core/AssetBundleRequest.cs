namespace QuarnEngine
{
    /// The handle of an asset being loaded from an asset bundle. This engine reads no asset bundles
    /// (AssetBundleCreateRequest never makes one), so no request is ever handed out with an asset;
    /// the type exists so scripts that name it compile and the engine finds it by name at start.
    public class AssetBundleRequest : AsyncOperation
    {
        /// A request handle without work behind it.
        public AssetBundleRequest()
        {
        }

        /// The loaded asset; null while there is none (always, here).
        public Object asset
        {
            get { return null; }
        }
    }
}
