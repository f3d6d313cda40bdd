using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The handle of an asset bundle being created. This engine reads no asset bundles, so the
    /// request is done at once and its assetBundle is null; scripts that yield it continue at the
    /// next frame.
    public class AssetBundleCreateRequest : AsyncOperation
    {
        /// A request handle without work behind it.
        public AssetBundleCreateRequest()
        {
        }

        /// The created bundle; null while it does not exist (always, here).
        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Switches the creation's compatibility checks off.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DisableCompatibilityChecks();
    }
}
