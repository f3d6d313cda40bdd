using System;

namespace QuarnEngine
{
    /// A colour or depth buffer of a rendering surface: an owner's instance ID and the native
    /// buffer handle. The display calls fill only the handle.
    public struct RenderBuffer
    {
#pragma warning disable 0649
        internal int m_RenderTextureInstanceID;
        internal IntPtr m_BufferPtr;
#pragma warning restore 0649
    }
}
